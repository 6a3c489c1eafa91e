/*
 * Builds the script tables that make engine classes visible to scripts: a class table published as
 * a global and, for factory classes, an interface table that instances use for their methods. Each
 * extend closure carries its parent's tables as upvalues. Calling it shallow-copies those tables,
 * overrides entries, and makes a new extend for the derived pair, so derivation can go on to any
 * depth. Derived factory instances come from the parent's new, with their member table switched to
 * the derived interface. Singleton class tables can also act as metatables, and a derived
 * singleton is published as a fresh userdata for the same object.
 */
#include "script/KAMOLuaClass.h"

#include "script/KAMOLogMgr.h"

// The table is made on the first call and kept by the strong reference. Both branches leave it on
// the stack for the caller.
void KAMOLuaClass::PushSingletonRefTable(KAMOLuaState& state) {
  if (singletonRefTable_.IsEmpty()) {
    lua_newtable(state);
    singletonRefTable_.Assign(state, -1);
    return;
  }
  singletonRefTable_.PushTo(state);
}

// Expects the value to publish on top. The name is pushed and moved beneath it, so settable stores
// globals[name] = value and pops both.
void KAMOLuaClass::PublishGlobal(KAMOLuaState& state, int nameIndex) {
  // A name that is not a string publishes under "".
  if (lua_type(state, nameIndex) == LUA_TSTRING) {
    lua_pushvalue(state, nameIndex);
  } else {
    lua_pushliteral(state, "");
  }
  lua_insert(state, -2);
  lua_settable(state, LUA_GLOBALSINDEX);
}

void KAMOLuaClass::InitFactoryClass(KAMOLuaObject& prototype, KAMOLuaState& state) {
  int top = state.StackTop();

  lua_newtable(state);  // interface table
  int interfaceTable = state.StackTop();
  lua_pushvalue(state, interfaceTable);
  // The interface table indexes itself, so when it is set as a member table's metatable, lookups
  // on that member table still resolve its methods.
  lua_setfield(state, interfaceTable, "__index");
  // The methods every bound object has come first whatever the class
  // registers, so a class that forgets its base still has them.
  prototype.KAMOLuaObject::RegisterInstanceMethods(state);
  // Resetting the top after each registration drops whatever a registration left behind, so the
  // saved indices stay valid for the later steps.
  state.SetStackTop(interfaceTable);
  prototype.RegisterInstanceMethods(state);
  state.SetStackTop(interfaceTable);
  interfaceTable_.Assign(state, interfaceTable);

  lua_newtable(state);  // class table
  int classTable = state.StackTop();
  RegisterClassFunctions(state);
  state.SetStackTop(classTable);
  prototype.RegisterClassTable(state);
  state.SetStackTop(classTable);

  // extend captures this class table and interface as upvalues 1 and 2; ExtendFactoryClass copies
  // them when a script derives a class.
  lua_pushvalue(state, classTable);
  lua_pushvalue(state, interfaceTable);
  lua_pushcclosure(state, &ExtendFactoryClass, 2);
  lua_setfield(state, classTable, "extend");
  lua_pushvalue(state, interfaceTable);
  lua_pushcclosure(state, &ReturnUpvalue, 1);
  lua_setfield(state, classTable, "getInterfaceTable");
  classTable_.Assign(state, classTable);

  lua_pushvalue(state, classTable);
  lua_setglobal(state, prototype.ClassName());
  state.SetStackTop(top);
}

void KAMOLuaClass::InitSingletonClass(KAMOLuaObject& singleton, KAMOLuaState& state) {
  int top = state.StackTop();
  lua_newtable(state);
  int classTable = state.StackTop();
  RegisterClassFunctions(state);
  state.SetStackTop(classTable);
  singleton.RegisterClassTable(state);
  state.SetStackTop(classTable);

  // The singleton's pointer goes into a userdata that becomes extend's first upvalue; each extend
  // wraps the same pointer in a new userdata.
  state.PushPointerUserdata(static_cast<RTTIBase*>(&singleton));
  lua_pushvalue(state, classTable);
  lua_pushcclosure(state, &ExtendSingletonClass, 2);
  lua_setfield(state, classTable, "extend");
  classTable_.Assign(state, classTable);

  // With __index and __newindex pointing at itself, the class table can serve as a userdata's
  // metatable, routing reads and writes into the table, as ExtendSingletonClass uses it.
  lua_pushvalue(state, classTable);
  lua_setfield(state, classTable, "__index");
  lua_pushvalue(state, classTable);
  lua_setfield(state, classTable, "__newindex");
  lua_pushvalue(state, classTable);
  lua_setglobal(state, singleton.ClassName());
  state.SetStackTop(top);
}

// extend(name, fn) of a factory class; upvalues: parent class and interface.
int KAMOLuaClass::ExtendFactoryClass(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_settop(L, 2);
  const int parentClass = lua_upvalueindex(1);
  const int parentInterface = lua_upvalueindex(2);

  state.PushShallowCopy(parentClass);  // 3: derived class
  lua_pushvalue(L, 1);
  lua_pushcclosure(L, &ReturnUpvalue, 1);
  lua_setfield(L, 3, "getClassName");

  state.PushShallowCopy(parentInterface);  // 4: derived interface
  lua_pushvalue(L, 4);
  lua_setfield(L, 4, "__index");
  lua_pushvalue(L, 3);
  lua_pushcclosure(L, &ReturnUpvalue, 1);
  lua_setfield(L, 4, "getClass");
  lua_pushvalue(L, 1);
  lua_pushcclosure(L, &ReturnUpvalue, 1);
  lua_setfield(L, 4, "getClassName");

  lua_pushvalue(L, 4);
  // new is read from the parent class upvalue, so a chain of extends calls down through each
  // parent's new to the base class's.
  lua_getfield(L, parentClass, "new");
  lua_pushcclosure(L, &ExtendedNew, 2);
  lua_setfield(L, 3, "new");

  lua_pushvalue(L, 3);
  lua_pushvalue(L, 4);
  lua_pushcclosure(L, &ExtendFactoryClass, 2);
  lua_setfield(L, 3, "extend");

  lua_pushvalue(L, 4);
  lua_pushcclosure(L, &ReturnUpvalue, 1);
  lua_setfield(L, 3, "getInterfaceTable");

  // fn gets the derived interface, derived class, parent interface and parent class, in that
  // order. Its status is ignored, so a failing fn still lets the class be published.
  if (lua_isfunction(L, 2)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 4);
    lua_pushvalue(L, 3);
    lua_pushvalue(L, parentInterface);
    lua_pushvalue(L, parentClass);
    state.CallWithTraceback(4, 0);
  }
  // Only the derived class remains for PublishGlobal; a name that is not a string publishes under
  // "".
  lua_settop(L, 3);
  PublishGlobal(state, 1);
  return 0;
}

// new of a derived factory class; upvalues: derived interface, parent's new.
int KAMOLuaClass::ExtendedNew(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_pushvalue(L, lua_upvalueindex(2));
  if (!lua_isfunction(L, -1)) return 0;
  if (state.CallWithTraceback(0, 1) != 0) return 0;
  int result = lua_gettop(L);
  // An instance's metatable is its ref table, and that table's metatable is its member table.
  // Giving the member table the derived interface as metatable exposes the derived methods.
  // Results without this chain come back unchanged.
  if (lua_type(L, result) == LUA_TUSERDATA && lua_getmetatable(L, result)) {
    if (lua_getmetatable(L, -1)) {
      lua_pushvalue(L, lua_upvalueindex(1));
      lua_setmetatable(L, -2);
    }
  }
  // Drops the metatables pushed on the way, leaving only the instance.
  lua_settop(L, result);
  return 1;
}

// extend(name, fn) of a singleton class; upvalues: singleton userdata, parent class.
int KAMOLuaClass::ExtendSingletonClass(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_settop(L, 2);
  const int parentClass = lua_upvalueindex(2);
  // A new userdata for the same native pointer; it becomes the value published under the name.
  state.PushPointerUserdata(state.GetUserdataPointer(lua_upvalueindex(1)));  // 3: U
  state.PushShallowCopy(parentClass);                                        // 4: derived class
  lua_pushvalue(L, 4);
  lua_setfield(L, 4, "__index");
  lua_pushvalue(L, 4);
  lua_setfield(L, 4, "__newindex");
  lua_pushvalue(L, 1);
  lua_pushcclosure(L, &ReturnUpvalue, 1);
  lua_setfield(L, 4, "getClassName");
  lua_pushvalue(L, 3);
  lua_pushvalue(L, 4);
  lua_pushcclosure(L, &ExtendSingletonClass, 2);
  lua_setfield(L, 4, "extend");

  // fn gets the derived class and the parent class.
  if (lua_isfunction(L, 2)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 4);
    lua_pushvalue(L, parentClass);
    state.CallWithTraceback(2, 0);
  }
  // setmetatable pops the derived class into U's metatable and leaves U on top. The global of a
  // derived singleton is therefore this userdata, not a table.
  lua_settop(L, 4);
  lua_setmetatable(L, 3);
  PublishGlobal(state, 1);
  return 0;
}

// Shared by getClassName, getClass and getInterfaceTable, each closing over the value to return.
int KAMOLuaClass::ReturnUpvalue(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

// Logs and returns no values, so the script's new call yields nil.
int kamo_new_unsupported(lua_State* L) {
  KAMO_LUA_SETUP_CLASS("")
  kamo_log(&state, KAMO_NewIsUnsupported);
  return 0;
}
