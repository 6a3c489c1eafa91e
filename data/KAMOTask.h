#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "script/KAMOLuaClass.h"
#include "util/RKList.h"
#include "util/RKThread.h"

class KAMOTaskQueue;
class KAMOTaskSubscriber;

// A piece of background work: Execute runs on a task thread's worker,
// Publish on the main thread once the subscriber hands the finished task
// back. While in flight the task keeps its own userdata, and its native
// object, alive. Scripts never create tasks with new; their owners do.
class KAMOTask : public virtual KAMOLuaObject {
 public:
  // Where a finished task goes: published at once on the worker (for tasks
  // that never touch scripts), or on one of the subscriber's two lists.
  enum PublishMode : uint32_t { PUBLISH_ON_WORKER = 0, PUBLISH_IMMEDIATE = 1, PUBLISH_LATENT = 2 };

  void RegisterClassTable(KAMOLuaState& state) override;

  virtual void Execute() = 0;
  virtual void Publish() {}

  // Main thread: hands the task to the queue; it is published through the
  // subscriber. False, and nothing started, without a subscriber or while
  // the task is still in flight.
  bool Start(KAMOTaskQueue& queue, KAMOTaskSubscriber* subscriber);
  bool IsInFlight() const { return inFlight_; }
  uint32_t GetPublishMode() const { return publishMode_; }
  void SetPublishMode(uint32_t mode) { publishMode_ = mode; }
  KAMOTaskSubscriber* GetSubscriber() const { return subscriber_; }
  // Worker: true once the thread running the task is being stopped; long
  // work and waits give up then.
  bool IsCancelled() const;

 private:
  friend class KAMOTaskQueue;
  friend class KAMOTaskSubscriber;

  // Main thread: the end of the flight (published or discarded); may delete
  // the task.
  void Land();

  uint32_t publishMode_ = PUBLISH_IMMEDIATE;
  KAMOTaskQueue* queue_ = nullptr;
  KAMOTaskSubscriber* subscriber_ = nullptr;
  KAMOLuaStrongRef self_;
  RKListLink<KAMOTask*> link_;
  bool inFlight_ = false;
  bool publishedOnWorker_ = false;
};

// A list of tasks waiting to run. A plain queue never runs them: only a task
// thread does. Tasks still waiting when the queue goes are dropped unrun.
class KAMOTaskQueue : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOTaskQueue)

 public:
  ~KAMOTaskQueue() override;

  // Main thread: appends the task.
  virtual void PushTask(KAMOTask& task);
  virtual bool IsStopping() const { return false; }
  // Worker: runs the waiting tasks in order and hands each to its
  // subscriber, until none is left or the queue is stopping.
  void Process();
  uint32_t GetPendingCount();

 protected:
  // Main thread: drops every waiting task.
  void DropPending();

  std::mutex mutex_;  // guards pending_
  std::condition_variable wake_;
  RKList<KAMOTask*> pending_;

 private:
  KAMOTask* TakeNext();
};

// A task queue with its own worker thread, started by the first task. An
// idle worker sleeps until a task arrives. Destroying the thread stops the
// worker after the task it is running, which gives up any wait for a data
// buffer (KAMOTask::IsCancelled), so the main thread never waits long.
class KAMOTaskThread : public KAMOTaskQueue {
  KAMO_LUA_FACTORY_CLASS(KAMOTaskThread)

 public:
  ~KAMOTaskThread() override;

  void PushTask(KAMOTask& task) override;
  bool IsStopping() const override { return worker_.IsStopping(); }
  // Stops the worker and waits for it; the thread runs nothing afterwards.
  void StopWorker();
  RKThread& GetWorker() { return worker_; }
  // How many times the worker woke up to work.
  uint32_t GetPassCount() const { return passes_.load(); }

 private:
  friend class KAMOTaskSubscriber;
  static void ThreadMain(void* parameter, RKThread& thread);
  void ForgetSubscriber(KAMOTaskSubscriber* subscriber);

  RKThread worker_;
  std::atomic<uint32_t> passes_{0};
  bool stopped_ = false;                          // main thread only
  std::vector<KAMOTaskSubscriber*> subscribers_;  // main thread only
};
