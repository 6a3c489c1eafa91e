#pragma once

#include <memory>

#include "data/KAMOStream.h"
#include "script/KAMORetainedPtr.h"

// A script stream that puts a filter of the utility library between the
// script and another stream object, held as a member while open. The
// filter reaches that object's stream through a link, never directly.
class KAMOStreamFilter : public KAMOStream {
 public:
  ~KAMOStreamFilter() override;

  KAMOStream* GetInner() const override { return other_.Get(); }
  // Deletes the filter (a writer writes its tail first), closes this
  // object and lets the other one go.
  void Close();

 protected:
  // Closes, then opens the filter on other. False when other is missing or
  // closed, or when other reads from or writes to this object (logged).
  bool OpenReader(KAMOStream* other, std::unique_ptr<RKStreamReader> filter, KAMOLuaState* state);
  bool OpenWriter(KAMOStream* other, std::unique_ptr<RKStreamWriter> filter, KAMOLuaState* state);
  RKStream* GetFilter() const { return filter_.get(); }
  // Takes the filter; attaches other when it is open and makes no loop.
  // Answers the stream the filter is to open on (null for none).
  RKStream* Attach(KAMOStream* other, std::unique_ptr<RKStream> filter, KAMOLuaState* state);

 private:
  KAMOStreamLink link_;
  std::unique_ptr<RKStream> filter_;
  KAMORetainedPtr<KAMOStream> other_;
};

// Decodes Base64 or deflate data read from a source stream.
class KAMOStreamReader : public KAMOStreamFilter {
  KAMO_LUA_FACTORY_CLASS(KAMOStreamReader)

 public:
  static constexpr int DEFAULT_WBITS = -15;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  bool OpenBase64(KAMOStream* source, KAMOLuaState* state = nullptr);
  bool OpenDeflate(KAMOStream* source, int windowBits, KAMOLuaState* state = nullptr);

 private:
  static int _close(lua_State* L);
  static int _openBase64(lua_State* L);
  static int _openDeflate(lua_State* L);
};

// Encodes what is written to it as Base64 or deflate data into a target
// stream; close writes the end of the data.
class KAMOStreamWriter : public KAMOStreamFilter {
  KAMO_LUA_FACTORY_CLASS(KAMOStreamWriter)

 public:
  static constexpr int DEFAULT_LEVEL = 9;
  static constexpr int DEFAULT_WBITS = -15;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;

  bool OpenBase64(KAMOStream* target, KAMOLuaState* state = nullptr);
  bool OpenDeflate(KAMOStream* target, int level, int windowBits, KAMOLuaState* state = nullptr);

 private:
  static int _close(lua_State* L);
  static int _openBase64(lua_State* L);
  static int _openDeflate(lua_State* L);
};
