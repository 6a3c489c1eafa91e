#pragma once

#include <string>

#include "data/KAMODataBuffer.h"
#include "data/KAMOTask.h"
#include "script/KAMORetainedPtr.h"

// Loads a file into a data buffer, or saves a buffer to a file, on a task
// thread; then, on the main thread, calls the script's callback with the
// buffer and whether it worked. Scripts get these tasks from the buffer's
// loadAsync and saveAsync. A load that fails leaves the buffer as it was.
class KAMODataIOTask : public KAMOTask {
  KAMO_LUA_FACTORY_CLASS(KAMODataIOTask)

 public:
  enum Action : uint32_t { NONE = 0, LOAD = 1, SAVE = 2 };

  ~KAMODataIOTask() override;

  // Main thread, before Start. The file name should be absolute: the task
  // thread must not read the working directory, which scripts may change.
  void Init(const char* fileName, KAMODataBuffer* buffer, uint32_t action);
  // The callback is the value at index (nil or none for no callback).
  void SetCallback(KAMOLuaState& state, int index);
  void SetInflateOnLoad(bool inflate, bool onTaskThread, int windowBits);

  void Execute() override;
  void Publish() override;

  bool Succeeded() const { return succeeded_; }

 private:
  void Load();
  void Save();
  // Takes the buffer's lock unless the thread is being stopped meanwhile.
  bool LockBuffer();

  std::string fileName_;
  KAMORetainedPtr<KAMODataBuffer> buffer_;
  KAMOLuaOwnerRef callback_;
  uint32_t action_ = NONE;
  bool inflate_ = false;
  bool inflateOnTaskThread_ = false;
  int windowBits_ = KAMODataBuffer::DEFAULT_WINDOW_BITS;

  // Results, written by the worker and read after the hand-over.
  bool succeeded_ = false;
  std::string failure_;
  KAMOBytes loaded_;  // read bytes that the main thread still has to inflate
};
