#pragma once

#include <chrono>
#include <mutex>
#include <thread>

// A recursive lock: the thread that holds it may take it again, and each
// Lock is matched by an Unlock on the same thread. The lock exists from
// construction, so two threads taking it first at once need no guard.
class RKMutex {
 public:
  RKMutex() = default;
  RKMutex(const RKMutex&) = delete;
  RKMutex& operator=(const RKMutex&) = delete;

  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  // Takes the lock unless it stays held elsewhere for the whole time. It
  // polls rather than waiting on the lock's clock: the same to the caller,
  // and every taking of the lock stays visible to ThreadSanitizer, which
  // does not follow the timed wait.
  bool TryLockFor(std::chrono::milliseconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (!mutex_.try_lock()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

 private:
  std::recursive_mutex mutex_;
};

// Holds an RKMutex for the scope it lives in.
class RKMutexLock {
 public:
  explicit RKMutexLock(RKMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~RKMutexLock() { mutex_.Unlock(); }
  RKMutexLock(const RKMutexLock&) = delete;
  RKMutexLock& operator=(const RKMutexLock&) = delete;

 private:
  RKMutex& mutex_;
};
