#include "program.h"

#include <tlhelp32.h>

#include <stdexcept>

#include "text.h"

namespace driver {

Program::Program(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  title_ = path.substr(slash == std::string::npos ? 0 : slash + 1);
  title_ = title_.substr(0, title_.rfind('.'));
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);

  std::wstring command_line = L"\"" + Wide(path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(Wide(path).c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      Wide(folder).c_str(), &startup, &info)) {
    throw std::runtime_error("cannot start " + path);
  }
  process_ = Handle(info.hProcess);
  CloseHandle(info.hThread);
}

Program::~Program() {
  if (!WaitForExit(0)) {
    TerminateProcess(process_.get(), 99);
    WaitForSingleObject(process_.get(), 5000);
  }
}

bool Program::Load(const std::string& path) {
  const std::wstring wide = Wide(path);
  const size_t size = (wide.size() + 1) * sizeof(wchar_t);
  void* remote =
      VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) return false;
  bool loaded = false;
  if (WriteProcessMemory(process_.get(), remote, wide.c_str(), size, nullptr)) {
    // kernel32 lies at the same address in every process of the session.
    const auto load_library = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW"));
    Handle thread(CreateRemoteThread(process_.get(), nullptr, 0, load_library, remote, 0, nullptr));
    DWORD module = 0;  // the low half of the module handle; 0 when it failed
    loaded = thread.Valid() && WaitForSingleObject(thread.get(), 10000) == WAIT_OBJECT_0 &&
             GetExitCodeThread(thread.get(), &module) && module != 0;
  }
  VirtualFreeEx(process_.get(), remote, 0, MEM_RELEASE);
  return loaded;
}

std::optional<DWORD> Program::WaitForExit(DWORD milliseconds) {
  if (WaitForSingleObject(process_.get(), milliseconds) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

DWORD Program::HandleCount() const {
  DWORD count = 0;
  return GetProcessHandleCount(process_.get(), &count) ? count : 0;
}

DWORD Program::ThreadCount() const {
  const DWORD id = GetProcessId(process_.get());
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot.Valid()) return 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  DWORD count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == id) ++count;
  }
  return count;
}

}  // namespace driver
