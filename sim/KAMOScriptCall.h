#pragma once

#include "script/KAMOLuaRuntime.h"

// How this subsystem's engine code calls into scripts on the runtime's main
// state: work(state) pushes and calls through CallWithTraceback, and the
// scoped state puts the stack top back afterwards.
template <typename Work>
void kamo_script_call(Work work) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  work(state);
}
