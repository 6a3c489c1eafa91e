#pragma once

#include <cstdint>

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaObject.h"
#include "script/KAMOLuaRef.h"

// An object that scripts give listener functions, one per event id, and that
// native code calls when the event happens.
class KAMOEventSource : public virtual KAMOLuaObject {
 public:
  virtual void AffirmListenerTable(KAMOLuaState& state) = 0;
  // Pushes the listener table; false, with nothing pushed, when there is none.
  virtual bool PushListenerTable(KAMOLuaState& state) = 0;

  // Pushes the listener for the event when it is a function (else nothing).
  bool PushListenerFunction(uint32_t eventId, KAMOLuaState& state);
  // The same, followed by the object's userdata, ready for listener(self, ...).
  bool PushListenerFunctionAndSelf(uint32_t eventId, KAMOLuaState& state);
  // table[value at index] = value at index + 1; nil removes the listener.
  void SetListenerFromLua(KAMOLuaState& state, int index);
};

// Keeps its listeners in its own ref table: they live as long as its userdata.
// The base of every node and action.
class KAMOInstanceEventSource : public virtual KAMOEventSource {
 public:
  void AffirmListenerTable(KAMOLuaState& state) override;
  bool PushListenerTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

 private:
  static int _getListener(lua_State* L);
  static int _setListener(lua_State* L);

  KAMOLuaOwnerRef listenerTable_;
};

// Holds its listeners through a strong reference; for singletons, whose
// classes register the getListener/setListener class functions below.
class KAMOGlobalEventSource : public virtual KAMOEventSource {
 public:
  void AffirmListenerTable(KAMOLuaState& state) override;
  bool PushListenerTable(KAMOLuaState& state) override;

  // Class functions for singleton T; they take `T.f(id, ...)` and `T:f(id, ...)`.
  // No prologue: where the event id sits depends on the call, so
  // GetListener and SetListener check their arguments themselves.
  template <typename T>
  static int GetListenerOf(lua_State* L) {
    return GetListener(L, KAMOContextGlobals::Get<T>());
  }
  template <typename T>
  static int SetListenerOf(lua_State* L) {
    return SetListener(L, KAMOContextGlobals::Get<T>());
  }

 private:
  static int GetListener(lua_State* L, KAMOEventSource* source);
  static int SetListener(lua_State* L, KAMOEventSource* source);

  KAMOLuaStrongRef listenerTable_;
};
