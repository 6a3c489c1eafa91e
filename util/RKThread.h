#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// A worker thread with a state its owner and the worker both read: never
// started, running, or told to stop. The worker's main function decides
// how often it looks at the state; Stop only asks, Join waits.
class RKThread {
 public:
  enum State : uint32_t { NOT_STARTED = 0, RUNNING = 1, STOPPING = 3 };
  using MainFunc = void (*)(void* parameter, RKThread& thread);

  RKThread() = default;
  RKThread(const RKThread&) = delete;
  RKThread& operator=(const RKThread&) = delete;
  // Stops and joins a worker that is still there.
  ~RKThread();

  // Starts the worker unless it is running; false when it was already
  // running or the system refused a thread (the state then stays as it was).
  bool Start(MainFunc main, void* parameter);
  void Stop() { state_.store(STOPPING, std::memory_order_release); }
  // Waits for the worker to return; nothing when it never started.
  void Join();

  State GetState() const { return static_cast<State>(state_.load(std::memory_order_acquire)); }
  bool IsRunning() const { return GetState() == RUNNING; }
  bool IsStopping() const { return GetState() == STOPPING; }
  // Seconds of processor time the worker has used; 0 without a worker.
  double GetCpuSeconds();

 private:
  std::atomic<uint32_t> state_{NOT_STARTED};
  std::thread worker_;
};
