// <windows.h> for the widgetset. Its function-name macros would rename the
// widget layer's own members of the same name (Widgetset::MessageBox), so
// those are removed; the code calls the wide functions by their full names.
#pragma once

#include <windows.h>

#undef MessageBox
