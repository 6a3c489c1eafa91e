/*
 * Sets up the one engine context the benchmarks share, reads the calling thread's CPU clock, and
 * points the graphics device at the recording GL back end for as long as a BenchRecordingDevice
 * lives; the context must exist before the device is fetched.
 */
#include "bench/BenchContext.h"

#include <ctime>

#include "gfx/KAMOGfxDevice.h"
#include "host/Baso.h"
#include "host/HostModules.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "tests/support/KAMOTestSupport.h"

double bench_thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

lua_State* bench_context() {
  // As a function-local static, the lambda runs on the first call only; every later call returns
  // the same state without repeating the host setup.
  static lua_State* L = [] {
    baso_app_initialize();
    baso_create_context();
    host_init_modules();
    baso_set_input_configuration_name("SDL");
    baso_reserve_input_devices(1);
    baso_set_input_device(0, "device");
    baso_reserve_input_device_sensors(0, 4);
    baso_set_input_device_keyboard(0, 0, "keyboard");
    baso_set_input_device_pointer(0, 1, "pointer");
    baso_set_input_device_button(0, 2, "mouseLeft");
    kamo_register_test_support();
    // Status messages (texture memory use) would drown the results table.
    KAMOLogMgr::Get()->SetLogLevel(KAMOLogMgr::LOG_WARNING);
    return KAMOLuaRuntime::Get()->GetMainState().Get();
  }();
  return L;
}

BenchRecordingDevice::BenchRecordingDevice() {
  bench_context();
  // Installed before DetectContext, so detection sees the recorder rather than a driver.
  RGLRecorder::Install(&gl_);
  device_ = KAMOGfxDevice::Get();
  device_->DetectContext();
  device_->ResetState();
}

BenchRecordingDevice::~BenchRecordingDevice() {
  device_->ResetState();
  RGLRecorder::Install(nullptr);
}
