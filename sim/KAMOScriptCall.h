#pragma once

#include "script/KAMOLuaRuntime.h"

// How this subsystem's engine code calls into scripts on the runtime's main
// state: work(state) pushes and calls, and the stack top is put back once it
// has returned. No scoped state is held across the call on purpose: a script
// error unwinding through one would have the stack top reset under it, and
// the protected call that catches the error would find another value in the
// error's place.
template <typename Work>
void kamo_script_call(Work work) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  KAMOLuaState state(runtime->GetMainState().Get());
  int top = state.StackTop();
  work(state);
  state.SetStackTop(top);
}
