/*
 * Implements script filter streams. Every open goes through Attach, which closes this object,
 * takes ownership of the new filter, checks that the other stream is open and makes no loop, then
 * points the link at it, so the filter opens on the link rather than on the other object's stream.
 * Only once the filter has opened does SetStream make this object open. Reader and writer differ
 * only in the filters they build and the defaults they register.
 */
#include "data/KAMOStreamReader.h"

#include "script/KAMOLogMgr.h"
#include "util/RKBase64Stream.h"
#include "util/RKDeflateStream.h"

// Destruction goes through Close, so a writer's filter still gets to write its tail before the
// object goes.
KAMOStreamFilter::~KAMOStreamFilter() { Close(); }

void KAMOStreamFilter::Close() {
  // Cleared before the filter is deleted, so no method can reach the freed filter through stream_.
  SetStream(nullptr);
  filter_.reset();  // a writer's tail goes through the link, still attached
  link_.SetTarget(nullptr);
  // Released last, which keeps the other object alive while a writer's tail is still being written
  // through the link.
  other_.Set(*this, nullptr);
}

RKStream* KAMOStreamFilter::Attach(KAMOStream* other, std::unique_ptr<RKStream> filter, KAMOLuaState* state) {
  // The filter is taken before any check, so the caller's raw pointer to it stays valid whatever
  // Attach answers; on failure it is held until the next Close.
  Close();
  filter_ = std::move(filter);
  if (!other || !other->IsOpen()) return nullptr;
  // Example: with A already reading from B, opening B on A is refused here, since A reaches B
  // through its inner stream; opening a stream on itself is refused the same way.
  if (IsReachedFrom(other)) {
    kamo_log(state, KAMOStream_WouldLoop_S, ClassName());
    return nullptr;
  }
  // Retained with this object as owner, so the target cannot go while the link points at it.
  other_.Set(*this, other);
  link_.SetTarget(other);
  return &link_;
}

bool KAMOStreamFilter::OpenReader(KAMOStream* other, std::unique_ptr<RKStreamReader> filter, KAMOLuaState* state) {
  RKStreamReader* reader = filter.get();
  RKStream* source = Attach(other, std::move(filter), state);
  // When the filter fails to open, this object stays closed, though the filter and the other
  // object stay held until the next Close.
  if (!source || !reader->Open(source)) return false;
  // Set last, so the object counts as open only with a filter that opened.
  SetStream(reader);
  return true;
}

bool KAMOStreamFilter::OpenWriter(KAMOStream* other, std::unique_ptr<RKStreamWriter> filter, KAMOLuaState* state) {
  RKStreamWriter* writer = filter.get();
  RKStream* target = Attach(other, std::move(filter), state);
  if (!target || !writer->Open(target)) return false;
  SetStream(writer);
  return true;
}

void KAMOStreamReader::RegisterClassTable(KAMOLuaState& state) {
  KAMOStream::RegisterClassTable(state);
  state.SetFields({{"DEFAULT_WBITS", DEFAULT_WBITS}});
}

void KAMOStreamReader::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOStream::RegisterInstanceMethods(state);
  // Added after the base methods in the same instance table; the null pair ends the list for
  // luaL_register.
  static const luaL_Reg methods[] = {
      {"close", &_close}, {"openBase64", &_openBase64}, {"openDeflate", &_openDeflate}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

bool KAMOStreamReader::OpenBase64(KAMOStream* source, KAMOLuaState* state) {
  return OpenReader(source, std::make_unique<RKBase64Reader>(), state);
}

bool KAMOStreamReader::OpenDeflate(KAMOStream* source, int windowBits, KAMOLuaState* state) {
  auto reader = std::make_unique<RKDeflateReader>();
  reader->SetWindowBits(windowBits);
  return OpenReader(source, std::move(reader), state);
}

// close()
int KAMOStreamReader::_close(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStreamReader, "U")
  self->Close();
  return 0;
}

// openBase64(source) -> whether it is open; nothing when source is no stream
int KAMOStreamReader::_openBase64(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStreamReader, "UU")
  self->Close();
  KAMOStream* source = state.GetObject<KAMOStream>(2, true);
  if (!source) return 0;
  state.PushBoolean(self->OpenBase64(source, &state));
  return 1;
}

// openDeflate(source, windowBits = -15) -> whether it is open; nothing when
// source is no stream
int KAMOStreamReader::_openDeflate(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStreamReader, "UU")
  self->Close();
  KAMOStream* source = state.GetObject<KAMOStream>(2, true);
  if (!source) return 0;
  // windowBits falls back to DEFAULT_WBITS when the third argument is absent.
  state.PushBoolean(self->OpenDeflate(source, state.GetInt(3, DEFAULT_WBITS), &state));
  return 1;
}

void KAMOStreamWriter::RegisterClassTable(KAMOLuaState& state) {
  KAMOStream::RegisterClassTable(state);
  state.SetFields({{"DEFAULT_LEVEL", DEFAULT_LEVEL}, {"DEFAULT_WBITS", DEFAULT_WBITS}});
}

void KAMOStreamWriter::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOStream::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"close", &_close}, {"openBase64", &_openBase64}, {"openDeflate", &_openDeflate}, {nullptr, nullptr}};
  luaL_register(state, nullptr, methods);
}

bool KAMOStreamWriter::OpenBase64(KAMOStream* target, KAMOLuaState* state) {
  return OpenWriter(target, std::make_unique<RKBase64Writer>(), state);
}

bool KAMOStreamWriter::OpenDeflate(KAMOStream* target, int level, int windowBits, KAMOLuaState* state) {
  auto writer = std::make_unique<RKDeflateWriter>();
  // Level and window bits are set before the filter opens.
  writer->SetLevel(level);
  writer->SetWindowBits(windowBits);
  return OpenWriter(target, std::move(writer), state);
}

// close(): writes the end of the encoded data
int KAMOStreamWriter::_close(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStreamWriter, "U")
  self->Close();
  return 0;
}

// openBase64(target) -> whether it is open; nothing when target is no stream
int KAMOStreamWriter::_openBase64(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStreamWriter, "UU")
  self->Close();
  KAMOStream* target = state.GetObject<KAMOStream>(2, true);
  if (!target) return 0;
  state.PushBoolean(self->OpenBase64(target, &state));
  return 1;
}

// openDeflate(target, level = 9, windowBits = -15) -> whether it is open;
// nothing when target is no stream
int KAMOStreamWriter::_openDeflate(lua_State* L) {
  KAMO_LUA_SETUP(KAMOStreamWriter, "UU")
  self->Close();
  KAMOStream* target = state.GetObject<KAMOStream>(2, true);
  if (!target) return 0;
  // Level and window bits fall back to DEFAULT_LEVEL and DEFAULT_WBITS when absent.
  state.PushBoolean(self->OpenDeflate(target, state.GetInt(3, DEFAULT_LEVEL), state.GetInt(4, DEFAULT_WBITS), &state));
  return 1;
}
