#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A back end of the GL layer that calls no GL at all: while one is installed
// every rgl function records its GL call (name and GL-valued arguments) here
// instead, names come from a counter, and a chosen call can be made to fail.
// It lets the device and resources be tested without a context.
class RGLRecorder {
 public:
  struct Call {
    std::string name;
    std::vector<double> args;
  };

  RGLRecorder();
  ~RGLRecorder();  // uninstalls itself when installed

  // Installs this recorder (null: real OpenGL again).
  static void Install(RGLRecorder* recorder);
  static RGLRecorder* Current();

  // What context detection reads while the recorder is installed.
  std::string versionText = "2.1 Recording";
  bool framebufferExtension = true;
  int32_t maxTextureUnits = 8;
  int32_t maxTextureSize = 4096;

  // The n-th call (from 1) of that GL function from now on fails: creation
  // returns 0, a status query reports failure, and the call leaves the GL
  // error (a GL value) for rglGetError.
  void FailCall(const char* glName, uint32_t nth = 1, uint32_t glError = 0x0502 /* invalid operation */);

  const std::vector<Call>& Calls() const { return calls_; }
  uint32_t Count(const std::string& glName) const;
  std::vector<Call> CallsNamed(const std::string& glName) const;
  // The names of the calls, one a line; for messages of failing tests.
  std::string Describe() const;
  void Clear() { calls_.clear(); }

  // Used by the GL layer: records a call; false when the call fails.
  bool Record(const char* glName, std::initializer_list<double> args);
  uint32_t NextName() { return ++lastName_; }
  void PushError(uint32_t glError) { errors_.push_back(glError); }
  // The oldest error left by a failed call; 0 when none.
  uint32_t TakeError();

 private:
  std::vector<Call> calls_;
  std::vector<uint32_t> errors_;
  std::string failName_;
  uint32_t failCountdown_ = 0;
  uint32_t failError_ = 0;
  uint32_t lastName_ = 0;
};
