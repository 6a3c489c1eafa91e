/*
 * Implements the host interface on the engine's singletons. A process-wide map, which exists
 * between baso_app_initialize and baso_app_finalize, owns each numbered context's globals.
 * Creating a context makes it current, opens a Lua state with the standard libraries, swaps in the
 * host's os.exit and registers the script classes. Script data passes through a data buffer, is
 * inflated when asked, and runs as a compiled chunk or as source text. Nearly every per-frame,
 * input and callback function forwards to the current singleton and does nothing when there is
 * none.
 */
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "data/KAMODataBuffer.h"
#include "gfx/KAMOGfxDevice.h"
#include "gfx/KAMORenderMgr.h"
#include "host/Baso.h"
#include "script/KAMOContextGlobals.h"
#include "script/KAMODeserializer.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaClass.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOSerializer.h"
#include "sim/KAMOEnvironment.h"
#include "sim/KAMOInputMgr.h"
#include "sim/KAMOSensor.h"
#include "sim/KAMOSim.h"
#include "util/RKVfs.h"

namespace {

// Owns one context's table of globals. The context is made current while it
// is destroyed, so its objects release their references through its own
// runtime; whichever other context was current stays current.
struct ContextHolder {
  // Owned by the holder and destroyed with it.
  KAMOContextGlobals* globals;
  ~ContextHolder() {
    KAMOContextGlobals* previous = KAMOContextGlobals::Current();
    KAMOContextGlobals::SetCurrent(globals);
    KAMOContextGlobals::Destroy(globals);
    // When the destroyed context was itself the current one, it is not made current again.
    if (previous != globals) KAMOContextGlobals::SetCurrent(previous);
  }
};

// Only ever incremented, so ids start at 1 and are never reused within the process.
int32_t gLastContextId = 0;
// Created in baso_app_initialize and deleted in baso_app_finalize, so contexts are destroyed at a
// point the host chooses.
std::map<int32_t, std::unique_ptr<ContextHolder>>* gContextMap = nullptr;
// Null means scripts' os.exit goes straight to std::exit.
BASOExitFunc gExitFunc = nullptr;

// os.exit(code = true, close): through the host's exit, which closes the
// state itself; LuaJIT's own would close it a second time at exit.
int scriptExit(lua_State* L) {
  // os.exit(false) gives EXIT_FAILURE, os.exit(3) gives 3, and os.exit() gives EXIT_SUCCESS.
  // luaL_optinteger raises a script error for an argument that is neither nil nor a number.
  int status = EXIT_SUCCESS;
  if (lua_isboolean(L, 1)) {
    status = lua_toboolean(L, 1) ? EXIT_SUCCESS : EXIT_FAILURE;
  } else {
    status = static_cast<int>(luaL_optinteger(L, 1, EXIT_SUCCESS));
  }
  if (!gExitFunc) std::exit(status);
  // The host's exit returns only during shutdown, and then the script gets no results.
  gExitFunc(status);
  return 0;
}

void replaceScriptExit(KAMOLuaState& state) {
  lua_getglobal(state, "os");
  // If os is not a table, nothing is replaced. The pop removes whatever lua_getglobal pushed, so
  // the stack stays balanced in both cases.
  if (lua_istable(state, -1)) {
    lua_pushcfunction(state, &scriptExit);
    lua_setfield(state, -2, "exit");
  }
  lua_pop(state, 1);
}

int runProtectedWork(lua_State* L) {
  // Argument 1 is the address of the caller's own function-pointer variable, which lives until
  // lua_pcall returns.
  auto* work = static_cast<void (**)()>(lua_touserdata(L, 1));
  (*work)();
  return 0;
}

void runSource(KAMOLuaState& state, const char* bytes, size_t length) {
  // Source text ends at its first zero byte, but never beyond the given size.
  const void* zero = std::memchr(bytes, 0, length);
  // For the 11 bytes "print(1)", zero, "xx", the zero is found at offset 8, so textLength is 8 and
  // the trailing bytes are ignored.
  size_t textLength = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : length;
  // Named after its text, as compiled source always is, so messages read
  // [string "..."]; the name needs its own terminating zero.
  std::string chunkName(bytes, textLength);
  // On a compile error the status is reported and nothing runs.
  int status = luaL_loadbuffer(state, bytes, textLength, chunkName.c_str());
  if (status != 0) {
    // With no log manager, the report gets a null output.
    state.ReportErrorStatus(KAMOLogMgr::Get() ? KAMOLogMgr::Get()->Output() : nullptr, status);
    return;
  }
  state.CallWithTraceback(0, 0);
}

}  // namespace

void baso_app_initialize() {
  // Seeds std::rand from the wall clock once per process start.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  rk_vfs_initialize();
  // A repeated initialize keeps the existing map and its contexts.
  if (!gContextMap) gContextMap = new std::map<int32_t, std::unique_ptr<ContextHolder>>;
}

void baso_app_finalize() {
  if (gContextMap) {
    gContextMap->clear();  // ascending id order
    delete gContextMap;
    gContextMap = nullptr;
  }
  // Contexts are destroyed before the virtual file system is finalised.
  rk_vfs_finalize();
}

uint32_t baso_get_script_errors_at_shutdown() { return kamo_script_errors_at_shutdown(); }

int32_t baso_create_context() {
  KAMOContextGlobals* globals = KAMOContextGlobals::Create();
  std::unique_ptr<ContextHolder> holder(new ContextHolder{globals});
  int32_t id = ++gLastContextId;
  if (gContextMap) (*gContextMap)[id] = std::move(holder);
  // Made current before the steps below, which act on whichever context is current.
  KAMOContextGlobals::SetCurrent(globals);

  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Affirm();
  KAMOLogMgr* log = KAMOLogMgr::Affirm();
  runtime->OpenState();
  runtime->OpenStandardLibraries();
  {
    KAMOScopedLuaState state = runtime->GetScopedState();
    // Done after the standard libraries are opened, because replaceScriptExit changes the os table
    // only when it exists.
    if (state.IsValid()) replaceScriptExit(state);
  }
  log->RegisterDefaultMessages();

  kamo_register_singleton_class<KAMOLuaRuntime>();
  kamo_register_factory_class<KAMODeserializer>();
  kamo_register_singleton_class<KAMOLogMgr>();
  kamo_register_factory_class<KAMOSerializer>();
  return id;
}

lua_State* baso_get_lua_state() {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  return runtime ? runtime->GetMainState().Get() : nullptr;
}

void baso_run_data(const void* data, size_t size, int dataType, int compression) {
  // Empty or null data does nothing.
  if (size == 0 || !data) return;
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;

  KAMODataBuffer buffer;
  if (!buffer.Load(data, size)) return;
  // Raw deflate (no zlib header); data that does not inflate is logged and not run.
  if (compression == BASO_DATA_DEFLATED && !buffer.Inflate(KAMODataBuffer::DEFAULT_WINDOW_BITS)) return;

  KAMODataBufferLock lock(buffer);
  // Inflation can leave an empty buffer, which is not run.
  if (lock.Size() == 0) return;
  const char* bytes = reinterpret_cast<const char*>(lock.Bytes());
  KAMOScopedLuaState state = runtime->GetScopedState();
  // A dataType other than the two known ones runs nothing.
  if (dataType == BASO_DATA_CHUNK) {
    state.LoadStringAndCall(bytes, lock.Size(), 0, 0);
  } else if (dataType == BASO_DATA_SOURCE) {
    runSource(state, bytes, lock.Size());
  }
}

bool baso_call_protected(void (*work)()) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  // With no valid main state, the work runs unprotected and the result is always true.
  if (!runtime || !runtime->GetMainState().IsValid()) {
    work();
    return true;
  }
  KAMOScopedLuaState state = runtime->GetScopedState();
  // Three slots are needed: the traceback handler, the trampoline function and its light-userdata
  // argument.
  if (!lua_checkstack(state, 3)) return false;
  runtime->PushTracebackHandler(state);
  lua_pushcfunction(state, &runProtectedWork);
  lua_pushlightuserdata(state, &work);
  // An errfunc of -3 names the traceback handler, which sits below the function and its one
  // argument.
  bool ok = lua_pcall(state, 1, 0, -3) == 0;
  // Called whether or not the work failed.
  kamo_script_error_caught();
  return ok;
}

void baso_update() {
  if (KAMOSim* sim = KAMOSim::Get()) sim->Update();
}

void baso_send_quit_event() {
  if (KAMOSim* sim = KAMOSim::Get()) sim->SendQuitEvent();
}

bool baso_quit_requested() {
  KAMOSim* sim = KAMOSim::Get();
  return sim && sim->IsQuitRequested();
}

void baso_render() {
  if (KAMORenderMgr* renderer = KAMORenderMgr::Get()) renderer->Render();
}

double baso_get_sim_step() {
  KAMOSim* sim = KAMOSim::Get();
  // Without a simulation, returns the step at the default rate.
  return sim ? sim->GetStep() : 1.0 / KAMOSim::DEFAULT_STEPS_PER_SECOND;
}

void baso_detect_gfx_context() {
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->DetectContext();
}
void baso_set_screen_size(int width, int height) {
  if (KAMOEnvironment* environment = KAMOEnvironment::Get()) {
    // Stored as integer environment values under these two keys.
    environment->SetIntValue("horizontalResolution", width);
    environment->SetIntValue("verticalResolution", height);
  }
}

void baso_set_view_size(int width, int height) {
  // A negative size is no size.
  uint32_t w = width > 0 ? static_cast<uint32_t>(width) : 0;
  uint32_t h = height > 0 ? static_cast<uint32_t>(height) : 0;
  if (KAMOGfxDevice* device = KAMOGfxDevice::Get()) device->SetViewSize(w, h);
}

// Like the other input functions, this drops the event when no input manager exists.
void baso_enqueue_button_event(uint8_t device, uint8_t sensor, bool down) {
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->EnqueueButtonEvent(device, sensor, down);
}

void baso_enqueue_keyboard_event(uint8_t device, uint8_t sensor, uint32_t keyCode, bool down) {
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->EnqueueKeyboardEvent(device, sensor, keyCode, down);
}

void baso_enqueue_pointer_event(uint8_t device, uint8_t sensor, int32_t x, int32_t y) {
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->EnqueuePointerEvent(device, sensor, x, y);
}

void baso_reserve_input_devices(uint8_t count) {
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->ReserveDevices(count);
}

void baso_reserve_input_device_sensors(uint8_t device, uint8_t count) {
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->ReserveSensors(device, count);
}

void baso_set_input_configuration_name(const char* name) {
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->SetConfigurationName(name);
}

void baso_set_input_device(uint8_t device, const char* name) {
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->SetDevice(device, name);
}

// The three sensor setters differ only in the sensor kind they pass.
void baso_set_input_device_button(uint8_t device, uint8_t sensor, const char* name) {
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->SetSensor(device, sensor, name, KAMOSensor::BUTTON);
}

void baso_set_input_device_keyboard(uint8_t device, uint8_t sensor, const char* name) {
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->SetSensor(device, sensor, name, KAMOSensor::KEYBOARD);
}

void baso_set_input_device_pointer(uint8_t device, uint8_t sensor, const char* name) {
  if (KAMOInputMgr* input = KAMOInputMgr::Get()) input->SetSensor(device, sensor, name, KAMOSensor::POINTER);
}

void baso_set_func_enter_fullscreen(BASOEnterFullscreenFunc func) {
  // A callback set while no simulation exists is not kept.
  if (KAMOSim* sim = KAMOSim::Get()) sim->SetEnterFullscreenFunc(func);
}

void baso_set_func_exit_fullscreen(BASOExitFullscreenFunc func) {
  if (KAMOSim* sim = KAMOSim::Get()) sim->SetExitFullscreenFunc(func);
}

// Unlike the window callbacks, it is stored process-wide, applies to every context and needs no
// simulation.
void baso_set_func_exit(BASOExitFunc func) { gExitFunc = func; }

void baso_set_func_open_window(BASOOpenWindowFunc func) {
  if (KAMOSim* sim = KAMOSim::Get()) sim->SetOpenWindowFunc(func);
}
