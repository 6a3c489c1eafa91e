// The script state wrapper and the reference tables, on a real context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "host/Baso.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRef.h"
#include "script/KAMOLuaRuntime.h"
#include "script/KAMOLuaState.h"
#include "sim/KAMOAction.h"

namespace {

class LuaStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baso_app_initialize();
    baso_create_context();
    runtime = KAMOLuaRuntime::Get();
    L = runtime->GetMainState().Get();
  }
  void TearDown() override { baso_app_finalize(); }
  void run(const char* source) { ASSERT_EQ(luaL_dostring(L, source), 0) << lua_tostring(L, -1); }

  KAMOLuaRuntime* runtime = nullptr;
  lua_State* L = nullptr;
};

}  // namespace

TEST_F(LuaStateTest, GettersTakeOnlyTheirOwnTypeAndTruncate) {
  KAMOLuaState state(L);
  lua_settop(L, 0);
  lua_pushnumber(L, -1);
  lua_pushnumber(L, 2.9);
  lua_pushnumber(L, -2.9);
  lua_pushstring(L, "12");
  lua_pushnil(L);
  lua_pushboolean(L, 0);
  lua_pushnumber(L, 1e12);
  EXPECT_EQ(state.GetU32(1, 0), 4294967295u);
  EXPECT_EQ(state.GetInt(2, 0), 2);
  EXPECT_EQ(state.GetInt(3, 0), -2);
  EXPECT_EQ(state.GetInt(4, 7), 7);             // strings are not numbers
  EXPECT_STREQ(state.GetCString(1, "d"), "d");  // nor numbers strings
  EXPECT_TRUE(state.GetBoolean(5, true));       // nil gives the default, not false
  EXPECT_FALSE(state.GetBoolean(6, true));
  EXPECT_EQ(state.GetInt(7, 0), INT32_MIN);
  EXPECT_EQ(state.GetU8(2, 0), 2);
  EXPECT_EQ(state.GetInt64(7, 0), 1000000000000);
  EXPECT_EQ(state.GetDouble(20, 1.5), 1.5);  // above the top
  EXPECT_STREQ(KAMOLuaState::TypeNameOf(8), "coroutine");
  EXPECT_STREQ(KAMOLuaState::TypeNameOf(9), "unknown");
  EXPECT_STREQ(KAMOLuaState::TypeNameOf(-1), "none");
}

TEST_F(LuaStateTest, PackedColorsTruncateAndWrapEachChannel) {
  KAMOLuaState state(L);
  lua_settop(L, 0);
  lua_pushnumber(L, 1.5);   // 382.5 -> 382, low byte 126
  lua_pushnumber(L, -0.5);  // -127.5 -> -127, low byte 129
  lua_pushstring(L, "1");   // no number: the default
  lua_pushnumber(L, 1e30);  // beyond any integer: 0
  EXPECT_EQ(state.GetPackedColorArgs(1, 0, 0, 0.2f, 1), 126u | 129u << 8 | 51u << 16 | 0u << 24);
  EXPECT_EQ(state.GetPackedColorArgs(5, 1, 0.5f, 0, 1), 255u | 127u << 8 | 0u << 16 | 255u << 24);
}

TEST_F(LuaStateTest, TracebacksKeepTheirHeadAndTail) {
  std::string trace;
  lua_pushlightuserdata(L, &trace);
  lua_pushcclosure(
      L,
      [](lua_State* state) {
        auto* out = static_cast<std::string*>(lua_touserdata(state, lua_upvalueindex(1)));
        *out = KAMOLuaState(state).BuildStackTrace(0);
        return 0;
      },
      1);
  lua_setglobal(L, "capture");
  // 28 Lua frames below the native one, plus the main chunk: 30 levels.
  run("local function deep(n) if n == 0 then capture() return end deep(n - 1) return 0 end deep(27)");
  int frames = 0, dots = 0;
  for (size_t at = trace.find("\n\t"); at != std::string::npos; at = trace.find("\n\t", at + 1)) {
    ++frames;
    if (trace.compare(at, 5, "\n\t...") == 0) ++dots;
  }
  EXPECT_EQ(dots, 1) << trace;
  EXPECT_EQ(frames, 12 + 1 + 10) << trace;
  EXPECT_EQ(trace.rfind("stack traceback:\n\t[C] in function 'capture'", 0), 0u) << trace;
  EXPECT_NE(trace.find("in main chunk\n"), std::string::npos) << trace;
  EXPECT_EQ(KAMOLuaState(L).BuildStackTrace(50), "stack traceback:\n");
}

TEST_F(LuaStateTest, RefTableIdsGrowBy1024AndReuseLastInFirstOut) {
  KAMOLuaState state(L);
  KAMOLuaRefTable table;
  table.InitStrong(state);
  lua_pushboolean(L, 1);
  for (int32_t expected = 1; expected <= 1025; ++expected) ASSERT_EQ(table.Store(state, -1), expected);
  table.Release(5);
  table.Release(9);
  EXPECT_EQ(table.Store(state, -1), 9);
  EXPECT_EQ(table.Store(state, -1), 5);
  EXPECT_EQ(table.Store(state, -1), 1026);
  lua_pop(L, 1);
}

TEST_F(LuaStateTest, WeakAndCopiedReferences) {
  KAMOLuaState state(L);
  KAMOLuaWeakRef weak;
  lua_newtable(L);
  weak.Assign(state, -1);
  lua_pop(L, 1);
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_FALSE(weak.PushTo(state));
  EXPECT_TRUE(lua_isnil(L, -1));
  EXPECT_TRUE(weak.IsEmpty());
  EXPECT_FALSE(weak.PushTo(state));
  lua_pop(L, 2);

  KAMOLuaStrongRef* original = new KAMOLuaStrongRef;
  lua_pushstring(L, "kept");
  original->Assign(state, -1);
  lua_pop(L, 1);
  {
    KAMOLuaStrongRef copy(std::move(*original));  // the moved-to one now gives the id back
    delete original;
    EXPECT_TRUE(copy.PushTo(state));
    EXPECT_STREQ(lua_tostring(L, -1), "kept");
    lua_pop(L, 1);
  }
  KAMOLuaStrongRef fresh;
  lua_pushnil(L);
  fresh.Assign(state, -1);  // nil: stays empty, allocates nothing
  EXPECT_TRUE(fresh.IsEmpty());
  lua_pop(L, 1);
}

// A native function holding a scoped state calls a script that fails: the
// script's pcall must still receive the error message.
TEST_F(LuaStateTest, ScopedStateLeavesAnUnwindingErrorAlone) {
  lua_register(L, "callThrough", [](lua_State* state) {
    KAMOScopedLuaState scoped(state);
    lua_pushstring(state, "clutter");
    lua_pushvalue(state, 1);
    scoped.CallWithTraceback(0, 0);  // unprotected: the error unwinds through this frame
    return 0;
  });
  run("ok, err = pcall(callThrough, function() error('the real message', 0) end)");
  lua_getglobal(L, "err");
  EXPECT_STREQ(lua_tostring(L, -1), "the real message");
  lua_pop(L, 1);
  // Without an error the scope still restores the top.
  run("ok2 = pcall(callThrough, function() end)");
  EXPECT_EQ(lua_gettop(L), 0);
}

// Memory that runs out in a native function is logged and answered with nil,
// never passed on as a bare error or a crash; other exceptions stay errors.
TEST_F(LuaStateTest, AllocationFailureInANativeFunctionIsLoggedAndAnsweredNil) {
  lua_register(L, "allocate", [](lua_State*) -> int { throw std::bad_alloc(); });
  lua_register(L, "reserve", [](lua_State*) -> int {
    std::vector<double> values;
    values.reserve(values.max_size() + 1);  // throws std::length_error
    return 0;
  });
  char logName[] = "/tmp/kamo-log-XXXXXX";
  int fd = mkstemp(logName);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(KAMOLogMgr::Get()->OpenOutputFile(logName));
  // Called by name (not as a tail call), so the log can name them.
  run("r1 = { pcall(function() local r = allocate(1) return r end) } "
      "r2 = { pcall(function() local r = reserve() return r end) }");
  KAMOLogMgr::Get()->CloseOutput();
  for (const char* result : {"r1", "r2"}) {
    run((std::string("ok, n, first = ") + result + "[1], #" + result + ", " + result + "[2]").c_str());
    lua_getglobal(L, "ok");
    EXPECT_TRUE(lua_toboolean(L, -1)) << result;
    lua_getglobal(L, "first");
    EXPECT_TRUE(lua_isnil(L, -1)) << result;
    lua_pop(L, 2);
  }
  std::ifstream file(logName);
  std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(logName);
  EXPECT_NE(log.find("allocate failed: not enough memory; answered nil"), std::string::npos) << log;
  EXPECT_NE(log.find("reserve failed: a size beyond what can be allocated"), std::string::npos) << log;
}

// A block the engine's userdata left behind can come back as another
// library's userdata; given the engine's environment, it is still foreign.
TEST_F(LuaStateTest, ReusedBlockOfACollectedObjectIsForeign) {
  KAMOLuaState state(L);
  lua_settop(L, 0);
  int dummy = 0;
  state.PushPointerUserdata(&dummy);
  ASSERT_TRUE(state.IsEngineUserdata(1));
  const void* collected = lua_touserdata(L, 1);
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_newtable(L);  // keeps the candidates alive, so each is a new block
  for (int i = 1; i <= 256; ++i) {
    auto** block = static_cast<void**>(lua_newuserdata(L, KAMOLuaState::kEngineUserdataSize));
    *block = &dummy;
    ASSERT_TRUE(runtime->PushUserdataMarker(state));
    lua_setfenv(L, -2);
    EXPECT_FALSE(state.IsEngineUserdata(-1));
    EXPECT_EQ(state.GetUserdataPointer(-1), nullptr);
    bool reused = block == collected;
    lua_rawseti(L, 1, i);
    if (reused) return;
  }
  GTEST_SKIP() << "the allocator did not hand the block out again";  // as under AddressSanitizer
}

// What marks a userdata as the engine's is bound to its block: the same
// bytes in another library's block of the same size prove nothing.
TEST_F(LuaStateTest, CopiedBytesOfAnEngineUserdataAreForeign) {
  KAMOLuaState state(L);
  lua_settop(L, 0);
  int dummy = 0;
  state.PushPointerUserdata(&dummy);
  void* copy = lua_newuserdata(L, KAMOLuaState::kEngineUserdataSize);
  std::memcpy(copy, lua_touserdata(L, 1), KAMOLuaState::kEngineUserdataSize);
  ASSERT_TRUE(runtime->PushUserdataMarker(state));
  lua_setfenv(L, 2);
  EXPECT_EQ(state.GetUserdataPointer(1), &dummy);
  EXPECT_EQ(state.GetUserdataPointer(2), nullptr);
  lua_settop(L, 0);
}

// The quick check of every call and the full one that reports agree, for
// every letter against every kind of value, present or missing.
TEST_F(LuaStateTest, QuickAndFullSignatureChecksAgree) {
  KAMOLuaState state(L);
  const char* letters = "BCFLNSTUbfnu?";
  auto pushValue = [&](int kind) {
    switch (kind) {
      case 0:
        lua_pushnil(L);
        break;
      case 1:
        lua_pushboolean(L, 1);
        break;
      case 2:
        lua_pushnumber(L, 1);
        break;
      case 3:
        lua_pushstring(L, "s");
        break;
      case 4:
        lua_newtable(L);
        break;
      case 5:
        lua_pushcfunction(L, [](lua_State*) { return 0; });
        break;
      case 6:
        lua_newuserdata(L, 1);
        break;
      case 7:
        lua_pushlightuserdata(L, L);
        break;
      case 8:
        lua_newthread(L);
        break;
      default:
        break;  // missing
    }
  };
  for (int kind = 0; kind <= 9; ++kind) {
    for (const char* letter = letters; *letter; ++letter) {
      lua_settop(L, 0);
      lua_pushnumber(L, 0);
      pushValue(kind);
      std::string signature = std::string("N") + *letter;
      testing::internal::CaptureStdout();
      bool quick = state.CheckParams(signature.c_str());
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(quick, state.VerifyParamTypes(1, signature.c_str(), false)) << signature << " kind " << kind;
    }
  }
  lua_settop(L, 0);
}

// The getters trust the numbers the check saw, yet a function that changes
// its stack afterwards still gets its defaults for what is no longer a number.
TEST_F(LuaStateTest, CheckedNumbersChangedAfterTheCheckGiveDefaults) {
  KAMOLuaState state(L);
  lua_settop(L, 0);
  lua_pushnumber(L, 5);
  lua_pushnumber(L, 0);
  lua_pushnumber(L, 7);
  lua_pushnumber(L, 8);
  ASSERT_TRUE(state.CheckParams("NNNn"));
  EXPECT_EQ(state.GetDouble(1, 9), 5);
  EXPECT_EQ(state.GetDouble(2, 9), 0);  // a zero that is still a number
  lua_pushnil(L);
  lua_replace(L, 1);
  lua_newtable(L);
  lua_replace(L, 2);
  EXPECT_EQ(state.GetDouble(1, 9), 9);
  EXPECT_EQ(state.GetInt(2, 6), 6);
  lua_settop(L, 3);
  EXPECT_EQ(state.GetFloat(4, 2.5f), 2.5f);  // now above the top
  EXPECT_EQ(state.GetU8(3, 0), 7);
  // A numeric string has a number to give; only the check tells it apart.
  state.SetStackTop(0);
  lua_pushstring(L, "6");
  EXPECT_EQ(state.GetDouble(1, 3), 3);
  // Nor does a failed check trust anything from the one before.
  lua_settop(L, 0);
  lua_pushnumber(L, 4);
  ASSERT_TRUE(state.CheckParams("N"));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(state.CheckParams("S"));
  testing::internal::GetCapturedStdout();
  lua_pushstring(L, "6");
  lua_replace(L, 1);
  EXPECT_EQ(state.GetDouble(1, 1), 1);
  lua_settop(L, 0);
}

// A natively held object whose userdata became unreachable, and that native
// code pushes again before that userdata's finalizer has run, keeps what its
// ref table records: the member it acquired is released in full, and the
// fields scripts stored are still there.
namespace {
struct Rebinding {
  KAMOAction* holder = nullptr;
  bool pushedInWindow = false;
  lua_Integer answer = 0;
};

// The finalizer of other userdata runs beside the holder's: the window.
int pushHolderIfWaiting(lua_State* L) {
  auto* rebinding = static_cast<Rebinding*>(lua_touserdata(L, lua_upvalueindex(1)));
  KAMOAction* holder = rebinding->holder;
  if (!holder || rebinding->pushedInWindow || holder->IsCollected()) return 0;
  KAMOScopedLuaState state(L);
  if (!holder->PushUserdata(state)) return 0;
  rebinding->pushedInWindow = true;
  lua_getfield(L, -1, "answer");
  rebinding->answer = lua_tointeger(L, -1);
  lua_pop(L, 1);
  lua_setglobal(L, "rebound");  // the new userdata stays reachable
  return 0;
}
}  // namespace

TEST_F(LuaStateTest, ObjectPushedAgainBeforeItsFinalizerKeepsItsRecords) {
  Rebinding rebinding;
  lua_pushlightuserdata(L, &rebinding);
  lua_pushcclosure(L, &pushHolderIfWaiting, 1);
  lua_setglobal(L, "probe");
  run("function makeProbes() for i = 1, 20 do getmetatable(newproxy(true)).__gc = probe end end");
  run("makeProbes()");
  auto* holder = new KAMOAction();
  auto* member = new KAMOAction();
  rebinding.holder = holder;
  holder->RetainObject();
  member->RetainObject();
  holder->AcquireMember(member);  // binds the holder's userdata and records the member
  ASSERT_EQ(member->GetRetainCount(), 2u);
  {
    KAMOScopedLuaState state = runtime->GetScopedState();
    holder->PushMemberTable(state);
    lua_pushinteger(L, 42);
    lua_setfield(L, -2, "answer");
  }
  run("makeProbes()");
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);  // the old userdata's finalizer leaves the object alone
  bool holderCollected = holder->IsCollected();
  holder->ReleaseMember(member);
  uint32_t memberRetains = member->GetRetainCount();
  run("rebound = nil");
  rebinding.holder = nullptr;
  member->ReleaseObject();
  holder->ReleaseObject();
  lua_gc(L, LUA_GCCOLLECT, 0);
  if (!rebinding.pushedInWindow) GTEST_SKIP() << "every probe was finalized after the holder";
  EXPECT_EQ(rebinding.answer, 42);
  EXPECT_FALSE(holderCollected);
  EXPECT_EQ(memberRetains, 1u);
}

// An object scripts never saw goes with its last native release; one they
// saw lives until its userdata is collected too.
namespace {
struct CountedAction : KAMOAction {
  explicit CountedAction(int& deleted) : deleted_(deleted) {}
  ~CountedAction() override { ++deleted_; }
  int& deleted_;
};
}  // namespace

TEST_F(LuaStateTest, ObjectScriptsNeverSawGoesWithItsLastRelease) {
  int deleted = 0;
  auto* unseen = new CountedAction(deleted);
  unseen->RetainObject();
  unseen->RetainObject();
  unseen->ReleaseObject();
  EXPECT_EQ(deleted, 0);
  unseen->ReleaseObject();
  EXPECT_EQ(deleted, 1) << "released to 0, never bound";

  auto* seen = new CountedAction(deleted);
  {
    KAMOScopedLuaState state = runtime->GetScopedState();
    seen->PushUserdata(state);
    lua_setglobal(L, "seen");
  }
  seen->RetainObject();
  seen->ReleaseObject();
  EXPECT_EQ(deleted, 1) << "its userdata is still reachable";
  run("seen = nil");
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(deleted, 2);
}

// A holder and its member whose userdata both became unreachable, and that
// native code pushes again before their finalizers ran: the member is bound
// to a new userdata, yet the holder that recorded it under the old one still
// releases it.
namespace {
struct PairRebinding {
  KAMOAction* holder = nullptr;
  KAMOAction* member = nullptr;
  bool pushedInWindow = false;
};

int pushPairIfWaiting(lua_State* L) {
  auto* rebinding = static_cast<PairRebinding*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (!rebinding->holder || rebinding->pushedInWindow) return 0;
  if (rebinding->holder->IsCollected() || rebinding->member->IsCollected()) return 0;
  KAMOScopedLuaState state(L);
  if (!rebinding->holder->PushUserdata(state) || !rebinding->member->PushUserdata(state)) return 0;
  rebinding->pushedInWindow = true;
  lua_setglobal(L, "reboundMember");  // the new userdata stay reachable
  lua_setglobal(L, "reboundHolder");
  return 0;
}
}  // namespace

TEST_F(LuaStateTest, MemberPushedAgainBeforeItsFinalizerIsStillReleasedByItsHolder) {
  PairRebinding rebinding;
  lua_pushlightuserdata(L, &rebinding);
  lua_pushcclosure(L, &pushPairIfWaiting, 1);
  lua_setglobal(L, "probe");
  run("function makeProbes() for i = 1, 20 do getmetatable(newproxy(true)).__gc = probe end end");
  run("makeProbes()");
  auto* holder = new KAMOAction();
  auto* member = new KAMOAction();
  holder->RetainObject();
  member->RetainObject();
  holder->AcquireMember(member);  // recorded under the member's first userdata
  ASSERT_EQ(member->GetRetainCount(), 2u);
  rebinding.holder = holder;
  rebinding.member = member;
  run("makeProbes()");
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  bool holderCollected = holder->IsCollected();
  holder->ReleaseMember(member);
  uint32_t memberRetains = member->GetRetainCount();
  run("reboundHolder = nil reboundMember = nil");
  rebinding.holder = nullptr;
  member->ReleaseObject();
  holder->ReleaseObject();
  lua_gc(L, LUA_GCCOLLECT, 0);
  if (!rebinding.pushedInWindow) GTEST_SKIP() << "every probe was finalized after the pair";
  EXPECT_FALSE(holderCollected);
  EXPECT_EQ(memberRetains, 1u) << "the holder's retain was given back";
}
