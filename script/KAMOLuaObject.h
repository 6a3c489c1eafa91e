#pragma once

#include "script/KAMOLuaRef.h"
#include "script/KAMOLuaState.h"
#include "script/KAMOObject.h"

class KAMOLuaClass;
class KAMODeserializer;
class KAMOSerializer;

// An engine object that scripts can see. It is bound, on first push, to one
// userdata; behind the userdata hang its ref table (metamethods, members,
// owner references), its member table (fields that scripts store on it) and
// the class's interface table (methods). It is deleted only when its retain
// count is 0 and its userdata has been collected.
class KAMOLuaObject : public virtual KAMOObject {
 public:
  KAMOLuaObject() = default;
  ~KAMOLuaObject() override;

  // Every script-visible class overrides these (see KAMO_LUA_FACTORY_CLASS).
  virtual KAMOLuaClass* GetClassObject() { return nullptr; }
  // Class functions and constants into the class table on top of the stack.
  virtual void RegisterClassTable(KAMOLuaState&) {}
  // Instance methods into the interface table on top of the stack; overrides
  // register their bases' methods first.
  virtual void RegisterInstanceMethods(KAMOLuaState& state);
  virtual void DeserializeState(KAMOLuaState&, KAMODeserializer&) {}
  virtual void SerializeState(KAMOLuaState&, KAMOSerializer&) {}

  // Pushes the userdata, binding the object first when needed; nil and false
  // once the userdata has been collected.
  bool PushUserdata(KAMOLuaState& state);
  bool IsBound() const { return !userdata_.IsEmpty(); }
  bool IsCollected() const { return collected_; }
  bool PushMemberTable(KAMOLuaState& state);
  bool PushRefTable(KAMOLuaState& state);
  void ReplaceMemberTable(KAMOLuaState& state, int index);
  void PushClassTable(KAMOLuaState& state);
  bool IsSingletonObject();
  // Pushes the userdata on a scoped state of the runtime.
  KAMOScopedLuaState PushSelfOnNewState();
  void AssignSelfTo(KAMOLuaRef& ref);

  // A member lives at least as long as its holder, natively and in scripts.
  void AcquireMember(KAMOLuaObject* member);
  void ReleaseMember(KAMOLuaObject* member);

 protected:
  // Deletes the object at 0 once no script can reach it.
  void OnRelease(uint32_t retainCount) override;
  // No script can reach the object (any more): its userdata was collected,
  // or it never had one. Singletons, which their context owns, are always
  // within reach.
  bool IsOutOfScriptsReach();

 private:
  void BindUserdata(KAMOLuaState& state);
  static void InstallUserdataMetatables(KAMOLuaState& state);
  // Member counts in this object's ref table (at refTable): the member's
  // pointer, as a light userdata, leads to the userdata it is counted under
  // (or, when it had none, to the count itself), and that userdata to the
  // count, which keeps the member's script side alive. A member bound to a
  // new userdata since is counted under that one from then on, so it is
  // always found by the holder that counted it.
  static int MemberCount(KAMOLuaState& state, int refTable, KAMOLuaObject* member);
  static void SetMemberCount(KAMOLuaState& state, int refTable, KAMOLuaObject* member, int count);

  static int _gc(lua_State* L);
  static int _tostring(lua_State* L);
  static int _getClass(lua_State* L);
  static int _getClassName(lua_State* L);
  static int _getRefTable(lua_State* L);
  static int _pin(lua_State* L);
  static int _setFinalizer(lua_State* L);
  static int _setInterface(lua_State* L);
  static int _setMembers(lua_State* L);
  static int _unpin(lua_State* L);

  bool collected_ = false;
  KAMOLuaWeakRef userdata_;
  // The block of the userdata bound last, until its finalizer runs. The weak
  // reference above is cleared as soon as that userdata is unreachable, before
  // its finalizer: a new binding (or the destructor) then empties the old
  // block, so the late finalizer neither marks nor reaches this object.
  void** userdataBlock_ = nullptr;
  // Weak as well, but a table reached only from a userdata that waits for
  // its finalizer is kept until the finalizer has run.
  KAMOLuaWeakRef refTable_;
  KAMOLuaStrongRef finalizer_;
};
