// Programs that the import check must refuse, one fault each (chosen by a
// definition at build time):
//   NEWER_IMPORT      imports a function that came with Windows 8
//   UNLISTED_IMPORT   imports a Windows 2000 function that the program
//                     itself never imports, so it is not on the list
//   (neither)         imports nothing odd; the build asks for a newer
//                     subsystem version
#include <windows.h>

#ifdef NEWER_IMPORT
// Declared by hand: the headers show it only to programs for Windows 8.
extern "C" __declspec(dllimport) void WINAPI GetSystemTimePreciseAsFileTime(LPFILETIME);
#endif

int main() {
#if defined(NEWER_IMPORT)
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return static_cast<int>(now.dwLowDateTime & 1);
#elif defined(UNLISTED_IMPORT)
  return Beep(440, 1) ? 0 : 1;
#else
  return 0;
#endif
}
