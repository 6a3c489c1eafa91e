#pragma once

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaObject.h"
#include "script/KAMOLuaRef.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOLuaState.h"

// The class object of one script-visible class in one context: it owns the
// class's class table (published as the global of the class's name) and, for
// factory classes, the interface table of instance methods.
class KAMOLuaClass : public KAMOGlobalClassBase {
 public:
  bool IsSingleton() const { return singleton_; }
  // The class's own functions into the class table on top of the stack.
  virtual void RegisterClassFunctions(KAMOLuaState& state) = 0;
  virtual KAMOLuaObject* GetSingleton() { return nullptr; }
  // Builds the script tables where the class object does not do so itself.
  virtual void RegisterClass() = 0;

  void PushInterfaceTable(KAMOLuaState& state) { interfaceTable_.PushTo(state); }
  void PushClassTable(KAMOLuaState& state) { classTable_.PushTo(state); }
  void PushSingletonRefTable(KAMOLuaState& state);

  void InitFactoryClass(KAMOLuaObject& prototype, KAMOLuaState& state);
  void InitSingletonClass(KAMOLuaObject& singleton, KAMOLuaState& state);

 protected:
  explicit KAMOLuaClass(bool singleton) : singleton_(singleton) {}

 private:
  static int ExtendFactoryClass(lua_State* L);
  static int ExtendSingletonClass(lua_State* L);
  static int ExtendedNew(lua_State* L);
  static int ReturnUpvalue(lua_State* L);
  static void PublishGlobal(KAMOLuaState& state, int nameIndex);

  bool singleton_;
  KAMOLuaStrongRef classTable_;
  KAMOLuaStrongRef interfaceTable_;
  KAMOLuaStrongRef singletonRefTable_;
};

// Classes that scripts instantiate with `new`.
template <typename T>
class KAMOLuaFactoryClass : public KAMOLuaClass {
 public:
  KAMOLuaFactoryClass() : KAMOLuaClass(false) {}

  // The class object in the current context, built and published on first use.
  static KAMOLuaFactoryClass* Get();

  void RegisterClassFunctions(KAMOLuaState& state) override {
    static const luaL_Reg functions[] = {{"getClassName", &_getClassName}, {"new", &_new}, {nullptr, nullptr}};
    luaL_register(state, nullptr, functions);
  }
  void RegisterClass() override {}

 private:
  static int _getClassName(lua_State* L) {
    KAMO_LUA_SETUP_CLASS("")
    T prototype;
    state.PushCString(prototype.ClassName());
    return 1;
  }
  static int _new(lua_State* L) {
    KAMO_LUA_SETUP_CLASS("")
    T* object = new T();
    object->PushUserdata(state);
    return 1;
  }
};

template <typename T>
KAMOLuaFactoryClass<T>* KAMOLuaFactoryClass<T>::Get() {
  if (auto* existing = KAMOContextGlobals::Get<KAMOLuaFactoryClass<T>>()) return existing;
  auto* classObject = KAMOContextGlobals::Affirm<KAMOLuaFactoryClass<T>>();
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!classObject || !runtime) return classObject;
  KAMOScopedLuaState state = runtime->GetScopedState();
  T prototype;
  classObject->InitFactoryClass(prototype, state);
  return classObject;
}

// Per-context singletons that scripts see, as a class table of functions.
template <typename T>
class KAMOLuaSingletonClass : public KAMOLuaClass {
 public:
  KAMOLuaSingletonClass() : KAMOLuaClass(true) {}

  void RegisterClassFunctions(KAMOLuaState& state) override {
    static const luaL_Reg functions[] = {{"getClassName", &_getClassName}, {nullptr, nullptr}};
    luaL_register(state, nullptr, functions);
  }
  KAMOLuaObject* GetSingleton() override { return KAMOContextGlobals::Affirm<T>(); }
  void RegisterClass() override {
    KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
    KAMOLuaObject* singleton = GetSingleton();
    if (!runtime || !singleton) return;
    KAMOScopedLuaState state = runtime->GetScopedState();
    InitSingletonClass(*singleton, state);
  }

 private:
  static int _getClassName(lua_State* L) {
    KAMO_LUA_SETUP_SINGLETON(T, "")
    state.PushCString(self->ClassName());
    return 1;
  }
};

// What every script-visible class declares: its script name and class object.
#define KAMO_LUA_FACTORY_CLASS(Type)                       \
 public:                                                   \
  const char* ClassName() const override { return #Type; } \
  KAMOLuaClass* GetClassObject() override { return KAMOLuaFactoryClass<Type>::Get(); }

#define KAMO_LUA_SINGLETON_CLASS(Type)                     \
 public:                                                   \
  const char* ClassName() const override { return #Type; } \
  KAMOLuaClass* GetClassObject() override { return KAMOContextGlobals::Affirm<KAMOLuaSingletonClass<Type>>(); }

// Registration, in the current context: builds the class's tables and
// publishes its global (and creates a singleton that does not exist yet).
template <typename T>
void kamo_register_factory_class() {
  KAMOLuaFactoryClass<T>::Get()->RegisterClass();
}

template <typename T>
void kamo_register_singleton_class() {
  if (auto* classObject = KAMOContextGlobals::Affirm<KAMOLuaSingletonClass<T>>()) classObject->RegisterClass();
}

// The `new` of classes whose instances only the engine makes.
int kamo_new_unsupported(lua_State* L);
