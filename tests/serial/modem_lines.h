// The modem-line model of modem_lines.c.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// How many modem-line requests the model has answered, so a test can tell
// that the requests reached it (and not the kernel).
extern int modem_line_requests;

#ifdef __cplusplus
}
#endif
