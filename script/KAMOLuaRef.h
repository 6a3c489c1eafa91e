#pragma once

#include <cstdint>
#include <utility>

#include "util/RKLeanArray.h"

class KAMOLuaState;
class KAMOScopedLuaState;
class KAMOLuaObject;

// A script table of referenced values, keyed by small integer ids handed out
// from a free list that grows by 1024 ids at a time.
class KAMOLuaRefTable {
 public:
  void InitStrong(KAMOLuaState& state);
  void InitWeak(KAMOLuaState& state);
  int32_t AllocId();
  void FreeId(int32_t id);
  int32_t Store(KAMOLuaState& state, int index);
  void PushEntry(KAMOLuaState& state, int32_t id);
  void Release(int32_t id);
  bool IsInitialised() const { return registryRef_ != kNoRef; }

  static constexpr int32_t kNoRef = -2;

 private:
  void Init(KAMOLuaState& state, bool weakValues);

  int32_t registryRef_ = kNoRef;
  RKLeanArray<uint32_t> freeIds_;
  uint32_t freeCount_ = 0;
};

// A reference to a script value held by native code. A move passes ownership
// of the id on, so exactly one of them gives it back.
class KAMOLuaRef {
 public:
  KAMOLuaRef() = default;
  KAMOLuaRef(KAMOLuaRef&& other);
  KAMOLuaRef& operator=(const KAMOLuaRef&) = delete;
  virtual ~KAMOLuaRef() { Reset(); }

  // Refers to the value at index; nil leaves the reference empty.
  virtual void Assign(KAMOLuaState& state, int index) = 0;
  void Reset();
  // Pushes the value (nil when empty or collected); true for a live value.
  bool PushTo(KAMOLuaState& state);
  bool IsEmpty() const { return id_ == KAMOLuaRefTable::kNoRef; }

 protected:
  void AssignIn(KAMOLuaRefTable* table, KAMOLuaState& state, int index);

 private:
  KAMOLuaRefTable* table_ = nullptr;
  bool owns_ = false;
  int32_t id_ = KAMOLuaRefTable::kNoRef;
};

class KAMOLuaStrongRef : public KAMOLuaRef {
 public:
  KAMOLuaStrongRef() = default;
  KAMOLuaStrongRef(KAMOLuaStrongRef&& other) : KAMOLuaRef(std::move(other)) {}
  void Assign(KAMOLuaState& state, int index) override;
};

// Does not keep its value alive.
class KAMOLuaWeakRef : public KAMOLuaRef {
 public:
  KAMOLuaWeakRef() = default;
  KAMOLuaWeakRef(KAMOLuaWeakRef&& other) : KAMOLuaRef(std::move(other)) {}
  void Assign(KAMOLuaState& state, int index) override;
};

// Keeps a value alive exactly as long as the owner's userdata, by storing it
// in the owner's ref table.
class KAMOLuaOwnerRef {
 public:
  KAMOLuaOwnerRef() = default;
  KAMOLuaOwnerRef(const KAMOLuaOwnerRef&) = delete;
  KAMOLuaOwnerRef& operator=(const KAMOLuaOwnerRef&) = delete;
  ~KAMOLuaOwnerRef() { Reset(); }

  void Assign(KAMOLuaObject* owner, KAMOLuaState& state, int index);
  bool PushTo(KAMOLuaState& state);
  void Reset();
  bool IsEmpty() const { return id_ == KAMOLuaRefTable::kNoRef; }

 private:
  int32_t id_ = KAMOLuaRefTable::kNoRef;
  KAMOLuaObject* owner_ = nullptr;
};
