/*
 * Queues tasks that worker threads hand over and publishes them on the main thread. Workers call
 * PushTask or PushTaskLatent, which append the task's link to the immediate or latent list under
 * mutex_ and wake WaitForFinished. Publish takes tasks one at a time through TakeHead and passes
 * each to PublishOne with the lock released, so each task is landed after its publish.
 */
#include "data/KAMOTaskSubscriber.h"

#include <algorithm>
#include <chrono>

#include "data/KAMOTask.h"
#include "util/RKDeviceTime.h"

KAMOTaskSubscriber::~KAMOTaskSubscriber() {
  // No worker may hand a task to a subscriber that is gone.
  std::vector<KAMOTaskThread*> workers;
  // Swapping first leaves workers_ empty, so a RemoveWorker call made while a worker is stopped or
  // told to forget this subscriber cannot change the vector being walked.
  workers.swap(workers_);
  for (KAMOTaskThread* worker : workers) {
    worker->StopWorker();
    worker->ForgetSubscriber(this);
  }
  // Drains the immediate list before the latent one, landing each task.
  for (;;) {
    KAMOTask* task = TakeHead(immediate_);
    if (!task) task = TakeHead(latent_);
    if (!task) break;
    task->Land();
  }
}

void KAMOTaskSubscriber::Push(RKList<KAMOTask*>& list, KAMOTask& task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    list.PushBack(task.link_);
  }
  // Notified after the lock is released; every waiter rechecks its own count.
  finished_.notify_all();
}

void KAMOTaskSubscriber::PushTask(KAMOTask& task) { Push(immediate_, task); }

void KAMOTaskSubscriber::PushTaskLatent(KAMOTask& task) { Push(latent_, task); }

KAMOTask* KAMOTaskSubscriber::TakeHead(RKList<KAMOTask*>& list) {
  std::lock_guard<std::mutex> lock(mutex_);
  RKListLink<KAMOTask*>* head = list.Head();
  if (!head) return nullptr;
  list.Remove(*head);
  return head->data;
}

void KAMOTaskSubscriber::PublishOne(KAMOTask& task) {
  // The task lands however its publish ends, a script error included.
  struct Landing {
    KAMOTask& task;
    ~Landing() { task.Land(); }
  } landing{task};
  if (!task.publishedOnWorker_) task.Publish();
}

void KAMOTaskSubscriber::Publish() {
  double start = rk_device_time();
  uint32_t due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With 3 tasks due, a publish callback that pushes 2 more leaves those 2 for the next pass.
    due = immediate_.Count();
  }
  // Tasks finished while this pass runs wait for the next one.
  for (uint32_t i = 0; i < due; ++i) {
    KAMOTask* task = TakeHead(immediate_);
    if (!task) break;
    PublishOne(*task);
  }
  double elapsed = rk_device_time() - start;
  // The budget is checked before each latent task, so one slow task can run past it. If the
  // immediate tasks alone took 0.12 s against a 0.1 s latency, no latent task is published.
  while (elapsed < latency_) {
    KAMOTask* task = TakeHead(latent_);
    if (!task) break;
    PublishOne(*task);
    elapsed = rk_device_time() - start;
  }
}

bool KAMOTaskSubscriber::WaitForFinished(uint32_t count, double timeoutSeconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A count of 0 is met at once. On timeout the predicate is checked one last time, and its result
  // is returned.
  return finished_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                            [&] { return immediate_.Count() + latent_.Count() >= count; });
}

uint32_t KAMOTaskSubscriber::GetFinishedCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return immediate_.Count() + latent_.Count();
}

void KAMOTaskSubscriber::AddWorker(KAMOTaskThread* worker) {
  if (std::find(workers_.begin(), workers_.end(), worker) == workers_.end()) workers_.push_back(worker);
}

void KAMOTaskSubscriber::RemoveWorker(KAMOTaskThread* worker) {
  workers_.erase(std::remove(workers_.begin(), workers_.end(), worker), workers_.end());
}
