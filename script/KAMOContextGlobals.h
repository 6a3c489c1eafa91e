#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "script/KAMOGlobalClassBase.h"
#include "util/RKLeanArray.h"

struct KAMOGlobalPair {
  KAMOGlobalClassBase* global;  // what the context deletes at shutdown
  void* object;                 // the same object seen as the entry's class
  bool valid;                   // false once the entry has been shut down
};

// Process-wide class ids: dense, handed out on first lookup, the same in every
// context. Never look a class up from a static initialiser.
class KAMOClassIdCounter {
 public:
  static uint32_t Next();
};

// One engine context's table of singletons and class objects, indexed by class
// id. Every lookup works on the current table.
class KAMOContextGlobals : public RKLeanArray<KAMOGlobalPair> {
 public:
  static KAMOContextGlobals* Create();
  static void Destroy(KAMOContextGlobals* table);
  // Inline: every script method call looks up the current context.
  static KAMOContextGlobals* Current() { return current_; }
  static void SetCurrent(KAMOContextGlobals* table);

  template <typename T>
  static uint32_t GetClassId() {
    static const uint32_t id = KAMOClassIdCounter::Next();
    return id;
  }

  // The entry's object, or null; never creates anything.
  template <typename T>
  static T* Get() {
    uint32_t id = GetClassId<T>();
    KAMOContextGlobals* table = Current();
    if (!table || id >= table->Size() || !(*table)[id].valid) return nullptr;
    return static_cast<T*>((*table)[id].object);
  }

  template <typename T>
  static bool IsValid() {
    uint32_t id = GetClassId<T>();
    KAMOContextGlobals* table = Current();
    return table && id < table->Size() && (*table)[id].valid;
  }

  // The entry's object, created on first use; null once shut down.
  template <typename T>
  static T* Affirm() {
    uint32_t id = GetClassId<T>();
    KAMOContextGlobals* table = Current();
    if (!table) return nullptr;
    table->GrowInChunks(id, 32);
    KAMOGlobalPair& entry = (*table)[id];
    if (!entry.valid) return nullptr;
    if (!entry.object) {
      T* object = new (std::nothrow) T();
      entry.global = object;
      entry.object = object;
    }
    return static_cast<T*>(entry.object);
  }

  // Makes index addressable, filling new entries as empty and valid.
  void GrowInChunks(uint32_t index, uint32_t chunk);

  // True from the start of the table's destruction: its globals are being
  // shut down and deleted.
  bool IsShuttingDown() const { return shuttingDown_; }
  // Whether the current table is shutting down.
  static bool CurrentIsShuttingDown();

 private:
  static inline KAMOContextGlobals* current_ = nullptr;
  KAMOContextGlobals() = default;
  ~KAMOContextGlobals() override;

  bool shuttingDown_ = false;
};

class KAMOObject;

// Base of every per-context singleton class T; B is its object-model base.
// The context owns its singletons: one retain held for it keeps the script
// collector from ever deleting one whose userdata it collects.
template <typename T, typename B>
class KAMOGlobalClass : public KAMOGlobalClassBase, public virtual B {
 public:
  KAMOGlobalClass() {
    if constexpr (std::is_base_of<KAMOObject, B>::value) this->RetainObject();
  }

  static T* Get() { return KAMOContextGlobals::Get<T>(); }
  static T* Affirm() { return KAMOContextGlobals::Affirm<T>(); }
};
