/*
 * Execute runs on the task thread and only reads the file or touches the buffer, recording
 * succeeded_, failure_ and any bytes still to inflate. Publish then queues a script call on the
 * main thread that finishes a deferred inflate, logs a failure and calls the callback. The buffer
 * is retained from Init until destruction, and the worker reaches it only through LockBuffer,
 * which gives up when the task is cancelled.
 */
#include "data/KAMODataIOTask.h"

#include <memory>
#include <new>

#include "script/KAMOLogMgr.h"
#include "script/KAMOScriptCall.h"

KAMODataIOTask::~KAMODataIOTask() { buffer_.Set(*this, nullptr); }

void KAMODataIOTask::Init(const char* fileName, KAMODataBuffer* buffer, uint32_t action) {
  fileName_ = fileName ? fileName : "";
  buffer_.Set(*this, buffer);
  action_ = action;
}

void KAMODataIOTask::SetCallback(KAMOLuaState& state, int index) {
  if (state.HasType(index, LUA_TNONE) || state.HasType(index, LUA_TNIL)) {
    callback_.Reset();
    return;
  }
  callback_.Assign(this, state, index);
}

void KAMODataIOTask::SetInflateOnLoad(bool inflate, bool onTaskThread, int windowBits) {
  inflate_ = inflate;
  inflateOnTaskThread_ = onTaskThread;
  windowBits_ = windowBits;
}

bool KAMODataIOTask::LockBuffer() {
  return buffer_ && buffer_->LockUnless([this] { return IsCancelled(); });
}

void KAMODataIOTask::Load() {
  KAMOBytes bytes;
  bool inflateHere = inflate_ && inflateOnTaskThread_;
  // An unreadable file returns with failure_ empty, so Publish logs nothing, but the callback
  // still gets false.
  if (!KAMODataBuffer::ReadFile(fileName_.c_str(), inflateHere, windowBits_, bytes, failure_)) return;
  if (inflate_ && !inflateHere) {
    // Inflated on the main thread before the callback; the buffer changes
    // only when that works.
    loaded_.swap(bytes);
    succeeded_ = true;
    return;
  }
  // A cancelled wait leaves succeeded_ false and the buffer unchanged.
  if (!LockBuffer()) return;
  buffer_->Swap(bytes);
  buffer_->Unlock();
  succeeded_ = true;
}

void KAMODataIOTask::Save() {
  if (!LockBuffer()) return;
  // Given back also when the save throws.
  std::unique_ptr<KAMODataBuffer, void (*)(KAMODataBuffer*)> locked(buffer_.Get(),
                                                                    [](KAMODataBuffer* b) { b->Unlock(); });
  succeeded_ = buffer_->SaveQuietly(fileName_.c_str(), failure_);
}

void KAMODataIOTask::Execute() {
  succeeded_ = false;
  failure_.clear();
  loaded_.clear();
  // Memory that runs out on the worker is this task's failure, never the
  // process's end.
  try {
    if (action_ == LOAD) Load();
    if (action_ == SAVE) Save();
  } catch (const std::bad_alloc&) {
    // Swapping with an empty vector releases the memory, which clear would keep.
    KAMOBytes().swap(loaded_);
    succeeded_ = false;
    failure_ = "there is not enough memory for it";
  }
}

void KAMODataIOTask::Publish() {
  kamo_script_call([this](KAMOLuaState& state) {
    // The deferred inflate: the buffer takes the bytes only when they inflate, and loaded_ is
    // emptied either way.
    if (succeeded_ && inflate_ && !inflateOnTaskThread_ && action_ == LOAD) {
      succeeded_ = KAMODataBuffer::InflateFileBytes(loaded_, windowBits_, failure_);
      if (succeeded_) buffer_->Swap(loaded_);
      KAMOBytes().swap(loaded_);
    }
    if (!failure_.empty()) {
      if (action_ == LOAD) kamo_log(nullptr, KAMODataBuffer_LoadFailed_SS, fileName_.c_str(), failure_.c_str());
      if (action_ == SAVE) kamo_log(nullptr, KAMODataBuffer_SaveFailed_SS, fileName_.c_str(), failure_.c_str());
    }
    if (callback_.IsEmpty() || !callback_.PushTo(state)) return;
    // The callback is called with two arguments, the buffer (or nil) and the success flag, and no
    // results.
    if (!buffer_ || !buffer_->PushUserdata(state)) state.PushNil();
    state.PushBoolean(succeeded_);
    state.CallWithTraceback(2, 0);
  });
}
