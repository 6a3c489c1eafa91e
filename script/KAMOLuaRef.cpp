/*
 * Lets native code hold script values by reference. A KAMOLuaRefTable is a table anchored in the
 * registry, with strong or weak values, whose entries are keyed by small ids recycled through a
 * free list. KAMOLuaStrongRef and KAMOLuaWeakRef store their value in the runtime's strong or weak
 * table and give the id back on Reset. KAMOLuaOwnerRef stores its value with luaL_ref in the owner
 * object's ref table instead, so the value stays alive exactly as long as that table. Script-side
 * cleanup runs only while the runtime's main state is valid; otherwise only the native bookkeeping
 * is cleared.
 */
#include "script/KAMOLuaRef.h"

#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaObject.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOLuaState.h"

// A new script table; ids start afresh (a reopened state has no old entries).
void KAMOLuaRefTable::Init(KAMOLuaState& state, bool weakValues) {
  // Init(0) empties the free list, so the first AllocId refills it and ids count up from 1 again.
  freeIds_.Init(0);
  freeCount_ = 0;
  lua_newtable(state);
  // With __mode "v" the table holds its values weakly: an entry turns nil once its value is
  // collected, which KAMOLuaRef::PushTo then detects.
  if (weakValues) {
    lua_newtable(state);
    lua_pushliteral(state, "v");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
  }
  registryRef_ = luaL_ref(state, LUA_REGISTRYINDEX);
}

void KAMOLuaRefTable::InitStrong(KAMOLuaState& state) { Init(state, false); }
void KAMOLuaRefTable::InitWeak(KAMOLuaState& state) { Init(state, true); }

int32_t KAMOLuaRefTable::AllocId() {
  // A refill writes the next 1024 ids in descending order and pops from the end, so the lowest
  // comes out first. On the first call made is 0: slots 0 to 1023 hold 1024 down to 1, and
  // freeIds_[1023] returns id 1.
  if (freeCount_ == 0) {
    uint32_t made = freeIds_.Size();
    freeIds_.Init(made + 1024);
    for (uint32_t i = 0; i < 1024; ++i) freeIds_[i] = made + 1024 - i;
    freeCount_ = 1024;
  }
  return static_cast<int32_t>(freeIds_[--freeCount_]);
}

void KAMOLuaRefTable::FreeId(int32_t id) {
  // Freed ids go back on a stack and are handed out again last-in first-out; the array grows by
  // 1024 when every slot already holds a free id.
  if (freeCount_ >= freeIds_.Size()) freeIds_.Resize(freeIds_.Size() + 1024);
  freeIds_[freeCount_++] = static_cast<uint32_t>(id);
}

int32_t KAMOLuaRefTable::Store(KAMOLuaState& state, int index) {
  // Made absolute first, since pushing the table below shifts relative indices.
  index = state.ToAbsoluteIndex(index);
  int32_t id = AllocId();
  lua_rawgeti(state, LUA_REGISTRYINDEX, registryRef_);
  lua_pushvalue(state, index);
  lua_rawseti(state, -2, id);
  lua_pop(state, 1);
  return id;
}

void KAMOLuaRefTable::PushEntry(KAMOLuaState& state, int32_t id) {
  lua_rawgeti(state, LUA_REGISTRYINDEX, registryRef_);
  lua_rawgeti(state, -1, id);
  // Leaves exactly one value on the stack: the entry, or nil.
  lua_remove(state, -2);
}

void KAMOLuaRefTable::Release(int32_t id) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  // Without a live state the table's entries are already gone, so only the id is recycled.
  if (runtime && runtime->GetMainState().IsValid()) {
    KAMOScopedLuaState state = runtime->GetScopedState();
    lua_rawgeti(state, LUA_REGISTRYINDEX, registryRef_);
    lua_pushnil(state);
    lua_rawseti(state, -2, id);
    // Popped here: a reference let go while a script error unwinds must
    // leave the error value on top, and the scoped state leaves it alone.
    lua_pop(state, 1);
  }
  FreeId(id);
}

KAMOLuaRef::KAMOLuaRef(KAMOLuaRef&& other) : table_(other.table_), owns_(other.owns_), id_(other.id_) {
  // Only ownership moves: the source keeps its id, but its Reset no longer releases it.
  other.owns_ = false;
}

void KAMOLuaRef::Reset() {
  // An id that is not owned, or whose runtime is no longer valid in the context, is just
  // forgotten.
  if (id_ != KAMOLuaRefTable::kNoRef && owns_ && KAMOContextGlobals::IsValid<KAMOLuaRuntime>()) {
    table_->Release(id_);
  }
  table_ = nullptr;
  owns_ = false;
  id_ = KAMOLuaRefTable::kNoRef;
}

bool KAMOLuaRef::PushTo(KAMOLuaState& state) {
  if (IsEmpty()) {
    lua_pushnil(state);
    return false;
  }
  table_->PushEntry(state, id_);
  if (!lua_isnil(state, -1)) return true;
  // A weak value that was collected: give the id back.
  if (owns_) table_->FreeId(id_);
  table_ = nullptr;
  owns_ = false;
  id_ = KAMOLuaRefTable::kNoRef;
  return false;
}

void KAMOLuaRef::AssignIn(KAMOLuaRefTable* table, KAMOLuaState& state, int index) {
  // Any id held before is given back first; a missing table or a nil value leaves the reference
  // empty.
  Reset();
  if (!table || lua_isnoneornil(state, index)) return;
  table_ = table;
  owns_ = true;
  id_ = table->Store(state, index);
}

void KAMOLuaStrongRef::Assign(KAMOLuaState& state, int index) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  AssignIn(runtime ? &runtime->StrongRefs() : nullptr, state, index);
}

void KAMOLuaWeakRef::Assign(KAMOLuaState& state, int index) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  AssignIn(runtime ? &runtime->WeakRefs() : nullptr, state, index);
}

void KAMOLuaOwnerRef::Assign(KAMOLuaObject* owner, KAMOLuaState& state, int index) {
  Reset();
  if (!owner || lua_isnoneornil(state, index)) return;
  index = state.ToAbsoluteIndex(index);
  // When the owner has no ref table, the value that the push left is popped and the reference
  // stays empty.
  if (!owner->PushRefTable(state)) {
    lua_pop(state, 1);
    return;
  }
  lua_pushvalue(state, index);
  // luaL_ref pops the copy and returns a key in the owner's ref table, so the value lives as long
  // as that table does.
  id_ = luaL_ref(state, -2);
  owner_ = owner;
  lua_pop(state, 1);
}

// Always leaves exactly one value: the referenced one, or nil.
bool KAMOLuaOwnerRef::PushTo(KAMOLuaState& state) {
  if (!IsEmpty() && owner_->IsBound()) {
    if (owner_->PushRefTable(state)) {
      lua_rawgeti(state, -1, id_);
      lua_remove(state, -2);
      if (!lua_isnil(state, -1)) return true;
    }
    // Pops either the nil entry or whatever the failed push left; a single nil is then pushed in
    // its place.
    lua_pop(state, 1);
  }
  lua_pushnil(state);
  id_ = KAMOLuaRefTable::kNoRef;
  owner_ = nullptr;
  return false;
}

void KAMOLuaOwnerRef::Reset() {
  // A collected owner's ref table went with its userdata, so its entry needs no unref.
  if (!IsEmpty() && !owner_->IsCollected()) {
    KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
    if (runtime && runtime->GetMainState().IsValid()) {
      KAMOScopedLuaState state = runtime->GetScopedState();
      if (owner_->PushRefTable(state)) luaL_unref(state, -1, id_);
    }
  }
  id_ = KAMOLuaRefTable::kNoRef;
  owner_ = nullptr;
}
