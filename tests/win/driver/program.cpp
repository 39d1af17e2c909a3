#include "program.h"

#include <tlhelp32.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "text.h"

namespace driver {

namespace {

size_t FileNameStart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? 0 : slash + 1;
}

// The failed call with the thread's last Windows error.
std::string Failed(const char* call) {
  return std::string(call) + ": error " + std::to_string(GetLastError());
}

}  // namespace

Program::Program(const std::string& path) {
  const size_t name_start = FileNameStart(path);
  title_ = path.substr(name_start);
  title_ = title_.substr(0, title_.rfind('.'));
  const std::string folder = name_start == 0 ? "." : path.substr(0, name_start - 1);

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

std::string Program::LoadOnce(const std::string& path) {
  const std::wstring wide = Wide(path);
  const size_t size = (wide.size() + 1) * sizeof(wchar_t);
  void* remote =
      VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) return Failed("VirtualAllocEx");
  std::string failure;
  if (!WriteProcessMemory(process_.get(), remote, wide.c_str(), size, nullptr)) {
    failure = Failed("WriteProcessMemory");
  } else {
    // kernel32 lies at the same address in every process of the session.
    const auto load_library = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW"));
    Handle thread(CreateRemoteThread(process_.get(), nullptr, 0, load_library, remote, 0, nullptr));
    DWORD module = 0;  // the low half of the module handle
    if (!thread.Valid()) {
      failure = Failed("CreateRemoteThread");
    } else if (WaitForSingleObject(thread.get(), 60000) != WAIT_OBJECT_0) {
      // The string stays allocated: the thread may still read it.
      return "LoadLibraryW did not return within 60 s";
    } else if (!GetExitCodeThread(thread.get(), &module)) {
      failure = Failed("GetExitCodeThread");
    } else if (module == 0 && !HasModule(path)) {
      // A zero low half alone is not a failure: a module may lie on a 4 GiB boundary.
      failure = "LoadLibraryW failed in the program";
    }
  }
  VirtualFreeEx(process_.get(), remote, 0, MEM_RELEASE);
  return failure;
}

std::string Program::Load(const std::string& path) {
  // A load into the running program under Wine has failed now and then
  // (once in hundreds of runs), at a step the log could not tell. So a
  // failed load is tried again, and each failure is printed with its step.
  constexpr int kAttempts = 3;
  std::string failure;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    failure = LoadOnce(path);
    if (failure.empty()) return failure;
    if (const std::optional<DWORD> code = WaitForExit(0)) {
      return failure + "; the program has ended with exit code " + std::to_string(*code);
    }
    std::printf("note: loading %s, attempt %d: %s\n", path.c_str(), attempt, failure.c_str());
    std::fflush(stdout);
    if (attempt < kAttempts) Sleep(500);
  }
  return failure;
}

bool Program::HasModule(const std::string& path) const {
  const std::wstring name = Wide(path.substr(FileNameStart(path)));
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32,
                                                 GetProcessId(process_.get())));
  if (!snapshot.Valid()) return false;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot.get(), &entry); more;
       more = Module32NextW(snapshot.get(), &entry)) {
    if (_wcsicmp(entry.szModule, name.c_str()) == 0) return true;
  }
  return false;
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
