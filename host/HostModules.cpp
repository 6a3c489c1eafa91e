#include "host/HostModules.h"

#include "sim/SimModule.h"

// Module start-up: each engine module creates its per-context singletons and
// registers its script classes, in a fixed order.
void host_init_modules() { registerSimClasses(); }

// The modules' application start and finish hooks; none needs one yet.
void host_call_module_app_hooks() {}

// The start-up script with the game's 2D conveniences.
void host_run_boot_script() {}
