#include "host/HostModules.h"

#include "gfx/KAMOImage.h"
#include "host/LuaExtensions.h"
#include "sim/SimModule.h"

// Module start-up: each engine module creates its per-context singletons and
// registers its script classes, in a fixed order. The physics classes will
// register first, before the extension libraries.
void host_init_modules() {
  openLuaExtensions();
  registerSimClasses();
  kamo_register_factory_class<KAMOImage>();
}

// The modules' application start and finish hooks; none needs one yet.
void host_call_module_app_hooks() {}
