/*
 * Starts a process and keeps its handle, through which the other methods wait for it, end it and
 * count what it holds. The handle stays valid after the process ends, so the exit code can still
 * be read then. The destructor asks WaitForExit, with no waiting, whether anything is left to end.
 */
#include "program.h"

#include <tlhelp32.h>

#include <stdexcept>
#include <string>

#include "text.h"

namespace driver {

namespace {

// Gives 5 for "C:\a\b.exe" and 0 for a bare file name.
size_t FileNameStart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

Program::Program(const std::string& path) {
  const size_t name_start = FileNameStart(path);
  title_ = path.substr(name_start);
  title_ = title_.substr(0, title_.rfind('.'));
  const std::string folder = name_start == 0 ? "." : path.substr(0, name_start - 1);

  // Quoted so that a path with spaces stays one argument. CreateProcessW may write to this buffer,
  // so it must not be a constant.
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
    // TerminateProcess only starts the ending and returns before the process is gone.
    WaitForSingleObject(process_.get(), 5000);
  }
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
    // The snapshot has the threads of the whole system, whatever process id it was asked for.
    if (entry.th32OwnerProcessID == id) ++count;
  }
  return count;
}

}  // namespace driver
