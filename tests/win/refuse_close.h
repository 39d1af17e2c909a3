// Shared by refuse_close.dll and the driver: the event that the library sets
// in the program once its fault is in place, named after the program's
// process id, e.g. "comwedge-purge-refused-1234".
#pragma once

inline constexpr wchar_t kPurgeRefusedEventPrefix[] = L"comwedge-purge-refused-";
