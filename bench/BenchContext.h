#pragma once

#include "gfx/RGLRecorder.h"

class KAMOGfxDevice;
struct lua_State;

// The one engine context that every benchmark runs in, started as the host
// starts it (modules, input layout) plus the test object class, with the log
// of status messages off.
lua_State* bench_context();

// The calling thread's CPU time in seconds: on a shared machine the wall
// clock counts the other processes' turns too.
double bench_thread_seconds();

// The context's graphics device drawing into the recording GL back end, for
// as long as this lives: the drawing benchmarks time the engine's own work,
// not a driver's. The device is reset and the back end taken out at the end.
class BenchRecordingDevice {
 public:
  BenchRecordingDevice();
  ~BenchRecordingDevice();
  BenchRecordingDevice(const BenchRecordingDevice&) = delete;
  BenchRecordingDevice& operator=(const BenchRecordingDevice&) = delete;

  KAMOGfxDevice& Device() { return *device_; }
  // What was recorded; benchmarks clear it as they go.
  RGLRecorder& Recorder() { return gl_; }

 private:
  RGLRecorder gl_;
  KAMOGfxDevice* device_ = nullptr;
};
