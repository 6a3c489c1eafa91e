/*
 * A single process-wide pointer holds the installed recorder: Install sets it, Current reads it,
 * and the destructor clears it only while it still points at the object being destroyed. Record
 * appends every call and counts down one armed failure, whose GL error is queued for TakeError in
 * first-in, first-out order.
 */
#include "gfx/RGLRecorder.h"

namespace {
RGLRecorder* gRecorder = nullptr;
}

RGLRecorder::RGLRecorder() = default;

RGLRecorder::~RGLRecorder() {
  if (gRecorder == this) gRecorder = nullptr;
}

void RGLRecorder::Install(RGLRecorder* recorder) { gRecorder = recorder; }

RGLRecorder* RGLRecorder::Current() { return gRecorder; }

void RGLRecorder::FailCall(const char* glName, uint32_t nth, uint32_t glError) {
  failName_ = glName;
  failCountdown_ = nth;
  failError_ = glError;
}

uint32_t RGLRecorder::Count(const std::string& glName) const {
  uint32_t count = 0;
  for (const Call& call : calls_) count += call.name == glName ? 1 : 0;
  return count;
}

std::vector<RGLRecorder::Call> RGLRecorder::CallsNamed(const std::string& glName) const {
  std::vector<Call> found;
  for (const Call& call : calls_) {
    if (call.name == glName) found.push_back(call);
  }
  return found;
}

std::string RGLRecorder::Describe() const {
  std::string text;
  for (const Call& call : calls_) {
    text += call.name;
    for (double arg : call.args) text += " " + std::to_string(arg);
    text += "\n";
  }
  return text;
}

bool RGLRecorder::Record(const char* glName, std::initializer_list<double> args) {
  calls_.push_back(Call{glName, args});
  // A countdown of 0 means no failure is armed. With FailCall("glCreateShader", 2), the first
  // matching call drops it to 1 and succeeds, and the second drops it to 0, queues the error and
  // returns false; later calls succeed again.
  if (failCountdown_ == 0 || failName_ != glName) return true;
  if (--failCountdown_ != 0) return true;
  errors_.push_back(failError_);
  return false;
}

uint32_t RGLRecorder::TakeError() {
  if (errors_.empty()) return 0;
  uint32_t error = errors_.front();
  errors_.erase(errors_.begin());
  return error;
}
