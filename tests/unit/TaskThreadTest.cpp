// Task threads without scripts: an idle worker sleeps, a worker waiting for
// a data buffer the main thread holds never keeps its thread from being
// destroyed, and the subscriber hands tasks back in the order they finished.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "data/KAMODataIOTask.h"
#include "data/KAMOTask.h"
#include "data/KAMOTaskSubscriber.h"
#include "tests/unit/TempWorkingFolder.h"

namespace {

// Tasks here live on the stack: each holds a retain of its own, so the
// release of the thread that ran it never deletes it.
class CountingTask : public KAMOTask {
 public:
  CountingTask() { RetainObject(); }
  void Execute() override { ++executed; }
  void Publish() override { ++published; }
  int executed = 0;
  int published = 0;
};

// Publishes its number into a shared list.
class NumberedTask : public KAMOTask {
 public:
  NumberedTask() { RetainObject(); }
  void Execute() override { work = number * 2; }
  void Publish() override { published->push_back(work / 2); }
  int number = 0;
  int work = 0;
  std::vector<int>* published = nullptr;
};

class TaskThreadFileTest : public TempWorkingFolderTest {};

}  // namespace

TEST(KAMOTaskThread, IdleWorkerUsesNoProcessorTime) {
  KAMOTaskSubscriber subscriber;
  auto* thread = new KAMOTaskThread();
  CountingTask task;
  ASSERT_TRUE(task.Start(*thread, &subscriber));
  ASSERT_TRUE(subscriber.WaitForFinished(1, 30.0));
  subscriber.Publish();
  EXPECT_EQ(task.executed, 1);
  EXPECT_EQ(task.published, 1);
  ASSERT_TRUE(thread->GetWorker().IsRunning());

  uint32_t passes = thread->GetPassCount();
  double before = thread->GetWorker().GetCpuSeconds();
  // Not a wait for anything: the time over which the idle worker is measured.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  double used = thread->GetWorker().GetCpuSeconds() - before;
  EXPECT_LT(used, 0.03) << "an idle worker kept the processor busy";
  EXPECT_EQ(thread->GetPassCount(), passes) << "an idle worker woke up to look for work";

  // It wakes for the next task, and the same worker runs it.
  ASSERT_TRUE(task.Start(*thread, &subscriber));
  ASSERT_TRUE(subscriber.WaitForFinished(1, 30.0));
  subscriber.Publish();
  EXPECT_EQ(task.executed, 2);
  EXPECT_EQ(thread->GetPassCount(), passes + 1);
  delete thread;
}

TEST(KAMOTaskThread, PlainQueueRunsNothingAndDropsItsTasks) {
  KAMOTaskSubscriber subscriber;
  auto* queue = new KAMOTaskQueue();
  CountingTask task;
  ASSERT_TRUE(task.Start(*queue, &subscriber));
  EXPECT_FALSE(task.Start(*queue, &subscriber)) << "a task in flight starts once";
  EXPECT_EQ(queue->GetPendingCount(), 1u);
  delete queue;
  EXPECT_FALSE(task.IsInFlight());
  EXPECT_EQ(task.executed, 0);
  EXPECT_EQ(task.GetRetainCount(), 1u) << "the queue's retain is given back; the task's own stays";
  KAMOTaskQueue other;
  CountingTask orphan;
  EXPECT_FALSE(orphan.Start(other, nullptr)) << "no subscriber, no task";
}

TEST_F(TaskThreadFileTest, DestroyedWhileItsTaskWaitsForABufferTheMainThreadHolds) {
  KAMOTaskSubscriber subscriber;
  KAMODataBuffer buffer;
  buffer.RetainObject();  // on the stack: no release may delete it
  ASSERT_TRUE(buffer.Load("abc", 3));
  std::string target = root_ + "/saved.bin";
  auto* thread = new KAMOTaskThread();
  KAMODataIOTask task;
  task.RetainObject();
  task.Init(target.c_str(), &buffer, KAMODataIOTask::SAVE);
  {
    KAMODataBufferLock lock(buffer);
    ASSERT_TRUE(task.Start(*thread, &subscriber));
    // Once the worker has taken the task it can only wait for the lock.
    while (thread->GetPendingCount() != 0) std::this_thread::yield();
    delete thread;  // returns although the worker's task never gets the lock
  }
  ASSERT_EQ(subscriber.GetFinishedCount(), 1u) << "the task that gave up is handed back";
  subscriber.Publish();
  EXPECT_FALSE(task.Succeeded());
  EXPECT_EQ(rk_fopen(target.c_str(), "rb"), nullptr);
  EXPECT_EQ(buffer.GetString(), "abc");
}

TEST(KAMOTaskSubscriber, DestroyedSubscriberStopsItsWorkersFirst) {
  CountingTask first, second;  // outlive the thread, as their retains make them
  auto* subscriber = new KAMOTaskSubscriber();
  KAMOTaskThread thread;
  ASSERT_TRUE(first.Start(thread, subscriber));
  ASSERT_TRUE(subscriber->WaitForFinished(1, 30.0));
  delete subscriber;  // drops the finished task unpublished, and stops the worker
  EXPECT_EQ(first.published, 0);
  EXPECT_FALSE(first.IsInFlight());
  EXPECT_FALSE(thread.GetWorker().IsRunning());
  KAMOTaskSubscriber later;
  ASSERT_TRUE(second.Start(thread, &later));
  EXPECT_EQ(thread.GetPendingCount(), 1u) << "a stopped thread starts no worker again";
}

TEST(KAMOTaskSubscriber, TasksOfTwoThreadsPublishOnceInTheirThreadsOrder) {
  constexpr int kTasks = 400;
  std::vector<int> published;
  std::vector<NumberedTask> tasks(kTasks);
  KAMOTaskSubscriber subscriber;
  auto* even = new KAMOTaskThread();
  auto* odd = new KAMOTaskThread();
  for (int i = 0; i < kTasks; ++i) {
    tasks[i].number = i;
    tasks[i].published = &published;
    ASSERT_TRUE(tasks[i].Start(i % 2 ? *odd : *even, &subscriber));
    if (i % 50 == 0) subscriber.Publish();  // publishing while the workers work
  }
  while (published.size() < kTasks) {
    ASSERT_TRUE(subscriber.WaitForFinished(1, 30.0));
    subscriber.Publish();
  }
  ASSERT_EQ(published.size(), size_t{kTasks});
  int lastEven = -2, lastOdd = -1;
  for (int number : published) {
    int& last = number % 2 ? lastOdd : lastEven;
    EXPECT_EQ(number, last + 2) << "a thread's tasks publish in the order they ran, each once";
    last = number;
  }
  delete even;
  delete odd;
}
