// The engine side of the host interface: contexts and running script data.
// Context and class ids count for the whole process, so the tests compare
// them with what their own set-up got, whichever tests ran before.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/Baso.h"
#include "script/KAMOContextGlobals.h"
#include "script/KAMOLuaRuntime.h"

namespace {

class HostInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    baso_app_initialize();
    firstId = baso_create_context();
    L = baso_get_lua_state();
    ASSERT_NE(L, nullptr);
  }
  void TearDown() override { baso_app_finalize(); }

  void run(const std::string& bytes, int type, int compression = BASO_DATA_PLAIN) {
    baso_run_data(bytes.data(), bytes.size(), type, compression);
  }
  double global(const char* name) {
    lua_getglobal(L, name);
    double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
    lua_pop(L, 1);
    return value;
  }

  lua_State* L = nullptr;
  int32_t firstId = 0;
};

std::string rawDeflate(const std::string& text) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -15, 7, Z_DEFAULT_STRATEGY);
  std::string out(compressBound(text.size()) + 64, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = text.size();
  s.next_out = reinterpret_cast<Bytef*>(&out[0]);
  s.avail_out = out.size();
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

}  // namespace

TEST_F(HostInterfaceTest, ContextsGetRisingIds) {
  EXPECT_GT(firstId, 0);
  KAMOContextGlobals* first = KAMOContextGlobals::Current();
  EXPECT_EQ(baso_create_context(), firstId + 1);
  EXPECT_NE(KAMOContextGlobals::Current(), first);
  EXPECT_NE(baso_get_lua_state(), L);  // each context has its own state
}

// In a process of its own (the test binary started again for this test
// alone), the first context is 1 and the runtime takes the first class id.
TEST(HostInterfaceFreshProcessTest, TheFirstContextIsOneAndTheRuntimeIsFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto firstContext = [] {
    baso_app_initialize();
    bool fresh = baso_create_context() == 1 && KAMOContextGlobals::GetClassId<KAMOLuaRuntime>() == 0 &&
                 KAMOContextGlobals::Current()->Size() == 32;
    std::_Exit(fresh ? 0 : 1);
  };
  EXPECT_EXIT(firstContext(), testing::ExitedWithCode(0), "");
}

TEST_F(HostInterfaceTest, SourceRunsUpToItsZeroByteAndNeverPastItsSize) {
  run(std::string("x = 1\0x = 2", 11), BASO_DATA_SOURCE);
  EXPECT_EQ(global("x"), 1);
  // No terminating zero at all: the given size bounds the text.
  std::string text = "y = 5";
  baso_run_data(text.data(), text.size(), BASO_DATA_SOURCE, BASO_DATA_PLAIN);
  EXPECT_EQ(global("y"), 5);
  baso_run_data("z = 9", 0, BASO_DATA_SOURCE, BASO_DATA_PLAIN);  // size 0 runs nothing
  EXPECT_EQ(global("z"), -1);
  run("w = 3", 7);  // unknown data types run nothing
  EXPECT_EQ(global("w"), -1);
}

TEST_F(HostInterfaceTest, DeflatedAndPlainDataBehaveTheSame) {
  run(rawDeflate(std::string("a = 40 + 2\0", 11)), BASO_DATA_SOURCE, BASO_DATA_DEFLATED);
  EXPECT_EQ(global("a"), 42);
  run(rawDeflate("b = 7"), BASO_DATA_CHUNK, BASO_DATA_DEFLATED);
  EXPECT_EQ(global("b"), 7);
  run("c = 8", BASO_DATA_CHUNK, 0);  // any value but 2 means plain
  EXPECT_EQ(global("c"), 8);
}

TEST_F(HostInterfaceTest, DeflatedBytecodeRuns) {
  ASSERT_EQ(luaL_loadstring(L, "e = 6 * 7"), 0);
  std::string bytecode;
  lua_dump(
      L,
      [](lua_State*, const void* piece, size_t size, void* out) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(piece), size);
        return 0;
      },
      &bytecode);
  lua_pop(L, 1);
  run(rawDeflate(bytecode), BASO_DATA_CHUNK, BASO_DATA_DEFLATED);
  EXPECT_EQ(global("e"), 42);
}

TEST_F(HostInterfaceTest, DeflatedDataThatDoesNotInflateRunsNothing) {
  std::string whole = rawDeflate("d = 1 + 1");
  run(whole.substr(0, whole.size() / 2), BASO_DATA_SOURCE, BASO_DATA_DEFLATED);
  run(std::string(16, '\xff'), BASO_DATA_CHUNK, BASO_DATA_DEFLATED);
  EXPECT_EQ(global("d"), -1);
  run(whole, BASO_DATA_SOURCE, BASO_DATA_DEFLATED);
  EXPECT_EQ(global("d"), 2);
}

TEST_F(HostInterfaceTest, ChunksGoThroughWhateverLoadstringHolds) {
  run("seen = nil; loadstring = function(s) seen = #s; return function() ran = true end end", BASO_DATA_SOURCE);
  run("this is not lua", BASO_DATA_CHUNK);
  EXPECT_EQ(global("seen"), 15);
  lua_getglobal(L, "ran");
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_pop(L, 1);
}

TEST_F(HostInterfaceTest, CompiledBytecodeRunsAsAChunk) {
  run("bytes = string.dump(function() compiled = 11 end)", BASO_DATA_SOURCE);
  lua_getglobal(L, "bytes");
  size_t length = 0;
  const char* bytes = lua_tolstring(L, -1, &length);
  std::string chunk(bytes, length);
  lua_pop(L, 1);
  run(chunk, BASO_DATA_CHUNK);
  EXPECT_EQ(global("compiled"), 11);
}

TEST_F(HostInterfaceTest, SourceThatDoesNotCompileIsReportedAndSkipped) {
  testing::internal::CaptureStdout();
  run("x = = 1", BASO_DATA_SOURCE);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("-- ", 0), 0u) << out;
  EXPECT_NE(out.find("unexpected symbol"), std::string::npos) << out;
  EXPECT_EQ(lua_gettop(L), 0);  // the stack is left as it was
}

TEST_F(HostInterfaceTest, TracebackFunctionProtectsScriptErrors) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  KAMOLuaState state(L);
  lua_pushcfunction(L, [](lua_State*) { return 0; });
  runtime->SetTracebackFunction(state, -1);
  lua_pop(L, 1);
  testing::internal::CaptureStderr();
  run("error('boom')", BASO_DATA_SOURCE);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("boom"), std::string::npos) << out;
  EXPECT_NE(out.find("stack traceback:\n\t[C] in function 'error'"), std::string::npos)
      << "errors go to standard error, the traceback from the frame that raised: " << out;
  run("after = 1", BASO_DATA_SOURCE);
  EXPECT_EQ(global("after"), 1);
}

TEST_F(HostInterfaceTest, RuntimeCountsScriptMemory) {
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  uint32_t before = runtime->GetMemoryUsage();
  EXPECT_GT(before, 0u);
  run("big = {} for i = 1, 10000 do big[i] = i end", BASO_DATA_SOURCE);
  EXPECT_GT(runtime->GetMemoryUsage(), before + 10000 * 8);
  EXPECT_EQ(static_cast<int>(runtime->GetMemoryUsage() / 1024), lua_gc(L, LUA_GCCOUNT, 0));
}

TEST(HostInterfaceDeathTest, UnprotectedErrorsEndTheProcessThroughThePanicHandler) {
  // On a thread of its own, so no test-framework frame can catch the error on
  // its way out: as in the host, nothing but the panic handler sees it.
  auto runUnprotected = [] {
    baso_app_initialize();
    baso_create_context();
    std::string source = "error('unprotected')";
    baso_run_data(source.data(), source.size(), BASO_DATA_SOURCE, BASO_DATA_PLAIN);
  };
  EXPECT_EXIT(std::thread(runUnprotected).join(), testing::ExitedWithCode(1),
              "PANIC: unprotected error in call to Lua API \\(.*unprotected\\)");
}
