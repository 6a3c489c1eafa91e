#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "script/KAMOContextGlobals.h"
#include "script/RTTIBase.h"
#include "util/RKList.h"

class KAMOTask;
class KAMOTaskThread;

// Where workers hand finished tasks, and where the main thread publishes
// them: every immediate task each pass, latent ones while the pass has not
// yet used up its time budget. The lock is never held while a task
// publishes, so a publish callback may start new tasks.
class KAMOTaskSubscriber {
 public:
  static constexpr double DEFAULT_LATENCY = 0.1;  // seconds

  KAMOTaskSubscriber() = default;
  KAMOTaskSubscriber(const KAMOTaskSubscriber&) = delete;
  KAMOTaskSubscriber& operator=(const KAMOTaskSubscriber&) = delete;
  // Stops every worker that may still hand tasks here, then drops the
  // finished tasks unpublished.
  virtual ~KAMOTaskSubscriber();

  // Worker side.
  void PushTask(KAMOTask& task);
  void PushTaskLatent(KAMOTask& task);

  // Main thread: publishes the immediate tasks that were finished when the
  // pass began, in the order they finished, then latent ones within the
  // time budget.
  void Publish();
  // Main thread: waits until at least count finished tasks wait to be
  // published, or the time is up; answers whether they do.
  bool WaitForFinished(uint32_t count, double timeoutSeconds);
  uint32_t GetFinishedCount();
  double GetLatency() const { return latency_; }
  void SetLatency(double seconds) { latency_ = seconds; }

  // Main thread: the task threads that hand tasks here.
  void AddWorker(KAMOTaskThread* worker);
  void RemoveWorker(KAMOTaskThread* worker);

 private:
  void Push(RKList<KAMOTask*>& list, KAMOTask& task);
  KAMOTask* TakeHead(RKList<KAMOTask*>& list);
  void PublishOne(KAMOTask& task);

  std::mutex mutex_;  // guards both lists
  std::condition_variable finished_;
  RKList<KAMOTask*> immediate_;
  RKList<KAMOTask*> latent_;
  double latency_ = DEFAULT_LATENCY;
  std::vector<KAMOTaskThread*> workers_;
};

// The context's subscriber, published once per simulation update. Scripts
// never see it.
class KAMOMainThreadTaskSubscriber : public KAMOTaskSubscriber,
                                     public KAMOGlobalClass<KAMOMainThreadTaskSubscriber, RTTIBase> {
 public:
  const char* ClassName() const override { return "KAMOMainThreadTaskSubscriber"; }
};
