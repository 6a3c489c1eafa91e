#pragma once

#include <condition_variable>
#include <mutex>

namespace THRUM {

// The audio library's lock. Recursive: a looping source that wraps seeks
// itself while its reader already holds its buffer lock.
class RCriticalSection {
 public:
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a lock for its scope, so an exception passing through releases it.
class RScopedLock {
 public:
  explicit RScopedLock(RCriticalSection& section) : section_(section) { section_.lock(); }
  ~RScopedLock() { section_.unlock(); }
  RScopedLock(const RScopedLock&) = delete;
  RScopedLock& operator=(const RScopedLock&) = delete;

 private:
  RCriticalSection& section_;
};

// An auto-reset event: any number of signals before a wait release one wait.
class RSyncEvent {
 public:
  void signal() {
    std::lock_guard<std::mutex> guard(mutex_);
    signalled_ = true;
    condition_.notify_one();
  }
  void wait() {
    std::unique_lock<std::mutex> guard(mutex_);
    condition_.wait(guard, [this] { return signalled_; });
    signalled_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  bool signalled_ = false;
};

}  // namespace THRUM
