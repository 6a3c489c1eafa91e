#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/KAMOWindowFuncs.h"

struct lua_State;

// The engine's host interface: free functions through which a native host
// drives the engine without touching its classes.

using BASOOpenWindowFunc = KAMOOpenWindowFunc;
using BASOEnterFullscreenFunc = KAMOEnterFullscreenFunc;
using BASOExitFullscreenFunc = KAMOExitFullscreenFunc;
// Ends the process with the status; returns only while the process is
// already shutting down.
using BASOExitFunc = void (*)(int status);

enum BASODataType { BASO_DATA_CHUNK = 0, BASO_DATA_SOURCE = 1 };
enum BASOCompression { BASO_DATA_DEFLATED = 2, BASO_DATA_PLAIN = 3 };

// Process and contexts.
void baso_app_initialize();
void baso_app_finalize();
// Script errors reported while contexts were finalised, counted over the
// process's life.
uint32_t baso_get_script_errors_at_shutdown();
int32_t baso_create_context();
lua_State* baso_get_lua_state();
// Runs one block of script data in the current context. Data is loaded by
// its given size; a terminating zero byte is never relied on.
void baso_run_data(const void* data, size_t size, int dataType, int compression);

// Runs work (which may call into scripts) as a protected script call: an
// error that no script catches is reported with its traceback, and the
// result is false.
bool baso_call_protected(void (*work)());

// Per-frame work and sizes.
void baso_update();
// Tells the scripts the window system asked the program to end (KAMOSim.EVENT_QUIT).
void baso_send_quit_event();
// Whether a script asked the program to end (KAMOSim.requestQuit).
bool baso_quit_requested();
void baso_render();
double baso_get_sim_step();
void baso_detect_gfx_context();
void baso_set_screen_size(int width, int height);
void baso_set_view_size(int width, int height);

// Input set-up and events.
void baso_enqueue_button_event(uint8_t device, uint8_t sensor, bool down);
void baso_enqueue_keyboard_event(uint8_t device, uint8_t sensor, uint32_t keyCode, bool down);
void baso_enqueue_pointer_event(uint8_t device, uint8_t sensor, int32_t x, int32_t y);
void baso_reserve_input_devices(uint8_t count);
void baso_reserve_input_device_sensors(uint8_t device, uint8_t count);
void baso_set_input_configuration_name(const char* name);
void baso_set_input_device(uint8_t device, const char* name);
void baso_set_input_device_button(uint8_t device, uint8_t sensor, const char* name);
void baso_set_input_device_keyboard(uint8_t device, uint8_t sensor, const char* name);
void baso_set_input_device_pointer(uint8_t device, uint8_t sensor, const char* name);

// Window callbacks that scripts trigger through the simulation.
void baso_set_func_enter_fullscreen(BASOEnterFullscreenFunc func);
void baso_set_func_exit_fullscreen(BASOExitFullscreenFunc func);
void baso_set_func_open_window(BASOOpenWindowFunc func);
// What scripts' os.exit(code, close) calls, for every context: the host ends
// the process in order, so the state is closed once whatever close says.
void baso_set_func_exit(BASOExitFunc func);
