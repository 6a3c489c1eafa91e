// A recording stand-in for the engine side of the host interface, so the
// host's own behaviour can be checked call by call.
#include "tests/host/FakeBaso.h"

#include <string>

// The one recorder every fake below writes into. Its state lasts across tests in the process, so
// each test calls gFake.Reset() before it drives the host.
FakeBaso gFake;

void baso_app_initialize() { gFake.calls.push_back("app_initialize"); }
void baso_app_finalize() { gFake.calls.push_back("app_finalize"); }
uint32_t baso_get_script_errors_at_shutdown() { return 0; }
// Runs the work directly, with nothing around it, and always reports success.
bool baso_call_protected(void (*work)()) {
  work();
  return true;
}
// Records the call and always hands back context 1.
int32_t baso_create_context() {
  gFake.calls.push_back("create_context");
  return 1;
}
lua_State* baso_get_lua_state() { return nullptr; }
void baso_run_data(const void*, size_t, int, int) {}

// Events queued after this store the updated count as updatesBefore. That is how a test tells
// events queued before an update from those queued after it.
void baso_update() { ++gFake.updates; }
void baso_send_quit_event() { gFake.calls.push_back("send_quit_event"); }
// The default of -1 never asks to quit. With quitAfterUpdates = 3, this is false after updates 1
// and 2 and true after the third, so the loop runs three frames.
bool baso_quit_requested() { return gFake.quitAfterUpdates >= 0 && gFake.updates >= gFake.quitAfterUpdates; }
void baso_render() { ++gFake.renders; }
double baso_get_sim_step() { return gFake.simStep; }
void baso_detect_gfx_context() { gFake.calls.push_back("detect_gfx_context"); }
void baso_set_screen_size(int w, int h) {
  // Sizes are recorded as text, e.g. "set_screen_size 320x200", so tests compare whole call lists
  // as strings.
  gFake.calls.push_back("set_screen_size " + std::to_string(w) + "x" + std::to_string(h));
}
void baso_set_view_size(int w, int h) {
  gFake.calls.push_back("set_view_size " + std::to_string(w) + "x" + std::to_string(h));
}

void baso_enqueue_button_event(uint8_t device, uint8_t sensor, bool down) {
  // The braces follow FakeInputEvent's field order: kind, device, sensor, down, keyCode, x, y,
  // updatesBefore. Fields a kind has no use for are zero.
  gFake.events.push_back({FakeInputEvent::Button, device, sensor, down, 0, 0, 0, gFake.updates});
}
void baso_enqueue_keyboard_event(uint8_t device, uint8_t sensor, uint32_t keyCode, bool down) {
  gFake.events.push_back({FakeInputEvent::Keyboard, device, sensor, down, keyCode, 0, 0, gFake.updates});
}
void baso_enqueue_pointer_event(uint8_t device, uint8_t sensor, int32_t x, int32_t y) {
  // Pointer events always record down as false.
  gFake.events.push_back({FakeInputEvent::Pointer, device, sensor, false, 0, x, y, gFake.updates});
}
// These configuration and window-callback setters accept their arguments and do nothing, so the
// host can run without an engine behind it.
void baso_reserve_input_devices(uint8_t) {}
void baso_reserve_input_device_sensors(uint8_t, uint8_t) {}
void baso_set_input_configuration_name(const char*) {}
void baso_set_input_device(uint8_t, const char*) {}
void baso_set_input_device_button(uint8_t, uint8_t, const char*) {}
void baso_set_input_device_keyboard(uint8_t, uint8_t, const char*) {}
void baso_set_input_device_pointer(uint8_t, uint8_t, const char*) {}
void baso_set_func_enter_fullscreen(BASOEnterFullscreenFunc) {}
void baso_set_func_exit_fullscreen(BASOExitFullscreenFunc) {}
void baso_set_func_open_window(BASOOpenWindowFunc) {}
void baso_set_func_exit(BASOExitFunc) {}

// The host's module and script steps are empty, so host code runs with no modules or scripts
// loaded.
void host_init_modules() {}
void host_call_module_app_hooks() {}
void host_run_boot_script() {}
void host_run_game_scripts() {}
