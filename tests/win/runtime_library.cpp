// A library built as usual, with the C runtime, whose start-up code gives it
// a TLS directory: the check of the libraries injected into the program
// refuses it.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
