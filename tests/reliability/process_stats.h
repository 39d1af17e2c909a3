// What this process holds and has spent, for tests that look for leaks and
// busy loops.
#pragma once

namespace reliability {

// Open file descriptors (entries of /proc/self/fd).
int OpenFileDescriptors();
// Threads, the main one included (entries of /proc/self/task).
int Threads();
// CPU time of all threads so far, user and system, in seconds.
double CpuSeconds();

}  // namespace reliability
