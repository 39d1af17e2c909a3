// Hooked by the driver (close_refused case) on the program's window thread,
// after its port scan: the next request to abort a port's transfers is
// refused as a driver may refuse it (the device busy or gone), and later
// ones go through. Done by pointing the program's import of PurgeComm at the
// function below, on the hook's first call.
//
// Built without the C runtime (see CMakeLists.txt): the runtime would give
// the library a TLS directory, and Wine's loader then walks every thread of
// the program while loading it.
#include <windows.h>

#include "refuse_close.h"

namespace {

using PurgeCommFunction = BOOL(WINAPI*)(HANDLE, DWORD);

PurgeCommFunction real_purge = nullptr;
LONG refusals_left = 1;
LONG redirect_tried = 0;

BOOL WINAPI RefusingPurgeComm(HANDLE port, DWORD flags) {
  if ((flags & (PURGE_TXABORT | PURGE_RXABORT)) != 0 && InterlockedDecrement(&refusals_left) >= 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  return real_purge(port, flags);
}

// Import names compare byte for byte (lstrcmpA compares by the locale's
// rules).
bool SameName(const char* a, const char* b) {
  for (; *a != '\0' && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// Points the main module's import of kernel32's PurgeComm here.
bool Redirect() {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return false;
  for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       module->Name != 0; ++module) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + module->Name), "kernel32.dll") != 0) {
      continue;
    }
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (!SameName(reinterpret_cast<const char*>(by_name->Name), "PurgeComm")) continue;
      DWORD protection = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                          &protection)) {
        return false;
      }
      real_purge = reinterpret_cast<PurgeCommFunction>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(&RefusingPurgeComm);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return true;
    }
  }
  return false;
}

// Keeps the library loaded for the rest of the process, whatever becomes of
// the hook that loaded it: the redirected import points into it.
bool Pin() {
  HMODULE self = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<LPCWSTR>(&RefusingPurgeComm), &self) != 0;
}

// Tells the driver that the fault is in place.
void SignalInPlace() {
  wchar_t name[64];
  wsprintfW(name, L"%s%lu", kPurgeRefusedEventPrefix, GetCurrentProcessId());
  if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
    SetEvent(event);
    CloseHandle(event);
  }
}

}  // namespace

// The hook procedure; only the program's thread calls it, the driver's own
// copy of the library never does.
extern "C" __declspec(dllexport) LRESULT CALLBACK
    RefuseNextPurge(int code, WPARAM wparam, LPARAM lparam) {
  if (InterlockedExchange(&redirect_tried, 1) == 0 && Pin() && Redirect()) SignalInPlace();
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The entry point itself (no runtime calls it).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
