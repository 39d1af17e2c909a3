// TThread: a thread that starts running when it is created, with a
// terminate flag and synchronous hand-off to the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class TThread {
 public:
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  // Waits for the thread's end; destroying a thread object whose thread
  // still runs is a programming error.
  virtual ~TThread();

  // The terminate flag: written with release and read with acquire ordering,
  // so whatever the thread wrote before raising it is visible to a reader who
  // sees it raised.
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  void Terminate() { terminated_.store(true, std::memory_order_release); }

  // Whether Execute has returned.
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // Waits until Execute has returned. On the main thread, hand-offs from
  // other threads are still served while it waits.
  void WaitFor();

 protected:
  TThread() = default;
  // Starts the thread; the most derived constructor calls it last, so that
  // Execute never runs on a half-built object.
  void Start();
  virtual void Execute() = 0;
  // Runs `method` on the main thread and waits for it (see TApplication).
  static void Synchronize(const std::function<void()>& method);

 private:
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};
