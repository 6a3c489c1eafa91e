/*
 * Runs the life of a background task. Start retains the task and links it into a queue. A task
 * thread's worker sleeps on the condition variable until something is pending, then Process takes
 * tasks one at a time under the mutex, runs Execute and hands each to its subscriber according to
 * its publish mode. Land, on the main thread, ends the flight. Only the pending list is shared
 * with the worker and guarded by mutex_.
 */
#include "data/KAMOTask.h"

#include <algorithm>

#include "data/KAMOTaskSubscriber.h"

void KAMOTask::RegisterClassTable(KAMOLuaState& state) {
  lua_pushcfunction(state, &kamo_new_unsupported);
  lua_setfield(state, -2, "new");
}

bool KAMOTask::Start(KAMOTaskQueue& queue, KAMOTaskSubscriber* subscriber) {
  // Refusing a task in flight keeps its single list link from being put into two lists.
  if (!subscriber || inFlight_) return false;
  queue_ = &queue;
  subscriber_ = subscriber;
  // Reset because a landed task may be started again.
  publishedOnWorker_ = false;
  // TakeNext gets the task back through this link data.
  link_.data = this;
  inFlight_ = true;
  // The native retain keeps the object even while the script state closes;
  // the self reference keeps the userdata, and so the task's members.
  RetainObject();
  AssignSelfTo(self_);
  queue.PushTask(*this);
  return true;
}

// Only a task thread can report stopping, so a task on a plain queue is never cancelled.
bool KAMOTask::IsCancelled() const { return queue_ && queue_->IsStopping(); }

void KAMOTask::Land() {
  inFlight_ = false;
  // The self reference is dropped before the release, because the release may delete the task and
  // with it self_.
  self_.Reset();
  ReleaseObject();  // may delete this
}

KAMOTaskQueue::~KAMOTaskQueue() { DropPending(); }

void KAMOTaskQueue::PushTask(KAMOTask& task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.PushBack(task.link_);
  }
  // Notified after the lock is released, so the woken worker does not block on it.
  wake_.notify_one();
}

uint32_t KAMOTaskQueue::GetPendingCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.Count();
}

KAMOTask* KAMOTaskQueue::TakeNext() {
  std::lock_guard<std::mutex> lock(mutex_);
  RKListLink<KAMOTask*>* head = pending_.Head();
  if (!head) return nullptr;
  pending_.Remove(*head);
  return head->data;
}

void KAMOTaskQueue::Process() {
  // Checked between tasks, so stopping never interrupts Execute; tasks still waiting stay pending
  // until the queue drops them.
  while (!IsStopping()) {
    KAMOTask* task = TakeNext();
    if (!task) return;
    task->Execute();
    // Once handed over, the task belongs to the main thread: not touched here again.
    KAMOTaskSubscriber* subscriber = task->subscriber_;
    switch (task->publishMode_) {
      case KAMOTask::PUBLISH_ON_WORKER:
        task->Publish();
        // Set before the handover, since after PushTask only the main thread touches the task.
        task->publishedOnWorker_ = true;
        subscriber->PushTask(*task);  // the main thread still lets it go
        break;
      case KAMOTask::PUBLISH_LATENT:
        subscriber->PushTaskLatent(*task);
        break;
      default:
        subscriber->PushTask(*task);
        break;
    }
  }
}

void KAMOTaskQueue::DropPending() {
  std::vector<KAMOTask*> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (RKListLink<KAMOTask*>* head = pending_.Head()) {
      pending_.Remove(*head);
      dropped.push_back(head->data);
    }
  }
  // Land runs outside the lock because it may delete tasks.
  for (KAMOTask* task : dropped) task->Land();
}

KAMOTaskThread::~KAMOTaskThread() {
  StopWorker();
  for (KAMOTaskSubscriber* subscriber : subscribers_) subscriber->RemoveWorker(this);
}

void KAMOTaskThread::PushTask(KAMOTask& task) {
  KAMOTaskSubscriber* subscriber = task.GetSubscriber();
  // Each subscriber is recorded, and told about this worker, only once.
  if (subscriber && std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end()) {
    subscribers_.push_back(subscriber);
    subscriber->AddWorker(this);
  }
  KAMOTaskQueue::PushTask(task);
  // The worker starts with the first task; after StopWorker it never restarts, so later tasks just
  // wait until they are dropped.
  if (!stopped_ && !worker_.IsRunning()) worker_.Start(&ThreadMain, this);
}

void KAMOTaskThread::StopWorker() {
  stopped_ = true;
  {
    // Under the lock, so a worker about to sleep sees the state first.
    std::lock_guard<std::mutex> lock(mutex_);
    worker_.Stop();
  }
  wake_.notify_all();
  // Waits for the task being run to finish.
  worker_.Join();
}

void KAMOTaskThread::ForgetSubscriber(KAMOTaskSubscriber* subscriber) {
  subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), subscriber), subscribers_.end());
}

void KAMOTaskThread::ThreadMain(void* parameter, RKThread& thread) {
  auto* self = static_cast<KAMOTaskThread*>(parameter);
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(self->mutex_);
      // The predicate covers spurious wakeups and tasks pushed before the wait began.
      self->wake_.wait(lock, [&] { return thread.IsStopping() || self->pending_.Head() != nullptr; });
      // Stopping wins over waiting tasks, which are left pending.
      if (thread.IsStopping()) return;
    }
    self->passes_.fetch_add(1);
    self->Process();
  }
}
