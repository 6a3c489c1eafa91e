// Strings through the stream filters of the script state wrapper, on a real context.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "host/Baso.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOLuaState.h"

namespace {

using Filter = std::function<bool(KAMOLuaState&, int)>;

// Pairs each filter with a name that appears in failure messages.
struct NamedFilter {
  const char* name;
  Filter filter;
};

// Built once and shared; the tests pick filters by position (0 hex decode, 1 hex encode, 2 base64
// decode, 3 base64 encode), so this order must not change.
const std::vector<NamedFilter>& allFilters() {
  static const std::vector<NamedFilter> filters = {
      {"hex decode", [](KAMOLuaState& s, int i) { return s.PushHexDecoded(i); }},
      {"hex encode", [](KAMOLuaState& s, int i) { return s.PushHexEncoded(i); }},
      {"base64 decode", [](KAMOLuaState& s, int i) { return s.PushBase64Decoded(i); }},
      {"base64 encode", [](KAMOLuaState& s, int i) { return s.PushBase64Encoded(i); }},
      {"inflate", [](KAMOLuaState& s, int i) { return s.PushInflated(i, -15); }},
      {"deflate", [](KAMOLuaState& s, int i) { return s.PushDeflated(i, 9, -15); }},
  };
  return filters;
}

class LuaStringFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baso_app_initialize();
    baso_create_context();
    L = KAMOLuaRuntime::Get()->GetMainState().Get();
    // Each test starts with an empty stack, so the index of the input that apply pushes is known.
    lua_settop(L, 0);
  }
  void TearDown() override { baso_app_finalize(); }

  // Runs the filter over bytes; "<nothing>" when it pushed nothing.
  std::string apply(const Filter& filter, const std::string& bytes) {
    KAMOLuaState state(L);
    lua_pushlstring(L, bytes.data(), bytes.size());
    // The input's index is the new top; a filter that succeeds must add exactly one value above
    // it, and one that fails must add none, as checked below.
    int top = lua_gettop(L);
    bool pushed = filter(state, top);
    EXPECT_EQ(lua_gettop(L), pushed ? top + 1 : top);
    // The sentinel tells "pushed nothing" apart from "pushed an empty string", which the
    // invalid-level case relies on.
    std::string result = "<nothing>";
    if (pushed) {
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      result.assign(text, length);
    }
    // Clearing the stack lets one apply's result feed straight into another apply.
    lua_settop(L, 0);
    return result;
  }

  lua_State* L = nullptr;
};

std::string zlibCompress(const std::string& data) {
  // Starts from compressBound's worst-case size; compress2 then lowers size to the real output
  // length, and the string is trimmed to match.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 6);
  out.resize(size);
  return out;
}

std::string zlibUncompress(const std::string& data, size_t expected) {
  uLongf size = expected;
  // The buffer is exactly the original size, so any status other than Z_OK, including output that
  // does not fit, returns the "<corrupt>" sentinel.
  std::string out(expected, '\0');
  if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()), data.size()) !=
      Z_OK) {
    return "<corrupt>";
  }
  out.resize(size);
  return out;
}

// Bytes of every value, zero bytes in runs, and a stretch that compresses badly.
std::string mixedBytes(size_t size) {
  std::string out(size, '\0');
  uint32_t x = 7;
  for (size_t i = 0; i < size; ++i) {
    // One linear congruential step per byte. The first 40 of every 300 positions are zero, odd
    // positions take the top byte of x, and even positions take i cut to a byte; for example, i =
    // 42 gives 42 and i = 300 gives 0.
    x = x * 1664525u + 1013904223u;
    out[i] = static_cast<char>(i % 300 < 40 ? 0 : (i % 2 ? (x >> 24) : i));
  }
  return out;
}

}  // namespace

TEST_F(LuaStringFilterTest, KnownVectorsWithZeroBytes) {
  const NamedFilter* hexDecode = &allFilters()[0];
  const NamedFilter* hexEncode = &allFilters()[1];
  const NamedFilter* b64Decode = &allFilters()[2];
  const NamedFilter* b64Encode = &allFilters()[3];
  struct Case {
    const NamedFilter* filter;
    std::string input;
    std::string expected;
  };
  // The cases cover uppercase hex and "0a" decoding to a newline, and base64 padding for 1, 2 and
  // 3-byte tails; four zero bytes encode to "AAAAAA==".
  const Case cases[] = {
      {hexEncode,
       std::string("\x00\xff\x10"
                   "a\x00",
                   5),
       "00ff106100"},
      {hexDecode, "00FF10610a",
       std::string("\x00\xff\x10"
                   "a\n",
                   5)},
      {hexDecode, "00", std::string(1, '\0')},
      {b64Encode, "f", "Zg=="},
      {b64Encode, "fo", "Zm8="},
      {b64Encode, "foo", "Zm9v"},
      {b64Encode, "foobar", "Zm9vYmFy"},
      {b64Encode, std::string(4, '\0'), "AAAAAA=="},
      {b64Decode, "Zm9vYg==", "foob"},
      {b64Decode, "Zm9vYmE=", "fooba"},
      {b64Decode, "AP8A", std::string("\x00\xff\x00", 3)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(apply(c.filter->filter, c.input), c.expected) << c.filter->name << " " << c.input;
}

TEST_F(LuaStringFilterTest, EmptyAndNonStringValuesPushNothing) {
  KAMOLuaState state(L);
  for (const NamedFilter& f : allFilters()) {
    lua_pushnil(L);
    lua_pushnumber(L, 12);  // numbers are not converted to strings
    lua_newtable(L);
    lua_pushlstring(L, "", 0);
    lua_pushboolean(L, 1);
    // The five values are nil, a number, a table, an empty string and a boolean; no filter pushes
    // for any of them, and the top stays at 5.
    for (int index = 1; index <= 6; ++index) {  // 6 lies above the top
      EXPECT_FALSE(f.filter(state, index)) << f.name << " at " << index;
      EXPECT_EQ(lua_gettop(L), 5) << f.name << " at " << index;
    }
    // Index -2 is the empty string, so a negative index fails just as its positive form does.
    EXPECT_FALSE(f.filter(state, -2)) << f.name;  // negative indexes count from the top
    lua_settop(L, 0);
  }
}

TEST_F(LuaStringFilterTest, RoundTripsKeepEveryByte) {
  const std::string small("\x00z\x00\xff\x80 ok", 8);
  const std::string large = mixedBytes(100000);
  for (const std::string* data : {&small, &large}) {
    SCOPED_TRACE(data->size());
    EXPECT_EQ(apply(allFilters()[0].filter, apply(allFilters()[1].filter, *data)), *data);
    EXPECT_EQ(apply(allFilters()[2].filter, apply(allFilters()[3].filter, *data)), *data);
    // Each of the four window-bit settings is tried with three levels, and inflation uses the same
    // window bits as deflation.
    for (int windowBits : {-15, -9, 15, 31}) {
      for (int level : {0, 1, 9}) {
        SCOPED_TRACE(testing::Message() << "bits " << windowBits << " level " << level);
        std::string packed = apply([&](KAMOLuaState& s, int i) { return s.PushDeflated(i, level, windowBits); }, *data);
        std::string unpacked = apply([&](KAMOLuaState& s, int i) { return s.PushInflated(i, windowBits); }, packed);
        EXPECT_EQ(unpacked, *data);
      }
    }
  }
}

TEST_F(LuaStringFilterTest, ZlibFormatMatchesTheLibrary) {
  const std::string data = mixedBytes(30000);
  std::string packed = apply([](KAMOLuaState& s, int i) { return s.PushDeflated(i, 9, 15); }, data);
  // Window bits 15 must give a stream that zlib's uncompress reads back, and must also read
  // compress2's output.
  EXPECT_EQ(zlibUncompress(packed, data.size()), data);
  EXPECT_EQ(apply([](KAMOLuaState& s, int i) { return s.PushInflated(i, 15); }, zlibCompress(data)), data);
}

TEST_F(LuaStringFilterTest, BrokenInputStillPushesWhatDecoded) {
  // Not deflate data, a zlib stream cut short, an invalid level: each pushes
  // a string (possibly empty) and reports true.
  const std::string data = mixedBytes(20000);
  std::string cut = zlibCompress(data);
  // Halving the stream leaves a valid prefix, so the inflated result must be shorter than the data
  // and match its start.
  cut.resize(cut.size() / 2);
  std::string partial = apply([](KAMOLuaState& s, int i) { return s.PushInflated(i, 15); }, cut);
  ASSERT_NE(partial, "<nothing>");
  EXPECT_LT(partial.size(), data.size());
  EXPECT_EQ(data.compare(0, partial.size(), partial), 0);
  EXPECT_NE(apply([](KAMOLuaState& s, int i) { return s.PushInflated(i, -15); }, "\xff\xff not deflate"), "<nothing>");
  // An out-of-range level still pushes a string, but an empty one rather than nothing.
  EXPECT_EQ(apply([](KAMOLuaState& s, int i) { return s.PushDeflated(i, 42, -15); }, "abc"), "");
}
