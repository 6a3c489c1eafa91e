/*
 * Runs one worker thread whose main function receives the RKThread itself, with an atomic state
 * shared between owner and worker; destruction asks for a stop and then waits. CPU time comes from
 * the worker's POSIX thread clock.
 */
#include "util/RKThread.h"

#include <pthread.h>

#include <ctime>
#include <system_error>

RKThread::~RKThread() {
  Stop();
  Join();
}

bool RKThread::Start(MainFunc main, void* parameter) {
  if (IsRunning() || !main) return false;
  Join();  // a worker that was stopped before goes first
  // The old state is kept so that a refused thread can restore it.
  uint32_t previous = state_.exchange(RUNNING, std::memory_order_acq_rel);
  try {
    worker_ = std::thread([this, main, parameter] { main(parameter, *this); });
  } catch (const std::system_error&) {
    state_.store(previous, std::memory_order_release);
    return false;
  }
  return true;
}

void RKThread::Join() {
  // A worker that calls Join on itself is skipped, since it would wait on itself.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

double RKThread::GetCpuSeconds() {
  if (!worker_.joinable()) return 0.0;
  clockid_t clock;
  timespec used{};
  if (pthread_getcpuclockid(worker_.native_handle(), &clock) != 0 || clock_gettime(clock, &used) != 0) return 0.0;
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}
