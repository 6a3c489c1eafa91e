#include "host/HostModules.h"

#include "audio/KAMOThrumSampleBuffer.h"
#include "audio/KAMOThrumSound.h"
#include "audio/KAMOThrumSystem.h"
#include "gfx/KAMOImage.h"
#include "host/LuaExtensions.h"
#include "sim/SimModule.h"

// The audio classes: the system's singleton first. The output itself opens
// with KAMOThrumSystem.initialize and is shut down at exit.
void registerAudioClasses() {
  KAMOThrumSystem::Affirm();
  kamo_register_factory_class<KAMOThrumSampleBuffer>();
  kamo_register_factory_class<KAMOThrumSound>();
  kamo_register_singleton_class<KAMOThrumSystem>();
}

// Module start-up: each engine module creates its per-context singletons and
// registers its script classes, in a fixed order. The physics classes will
// register first, before the extension libraries.
void host_init_modules() {
  openLuaExtensions();
  registerSimClasses();
  kamo_register_factory_class<KAMOImage>();
  registerAudioClasses();
}

// The modules' application start and finish hooks; none needs one yet.
void host_call_module_app_hooks() {}
