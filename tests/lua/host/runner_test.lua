-- The test runner itself: how it starts, and how its helpers report.

test("the runner starts like the game: standard libraries, LuaJIT's extras, APPDATA", function()
  check(type(string.format) == "function")
  check(type(bit) == "table" and bit.band(6, 3) == 2, "bit library")
  check(type(jit) == "table", "jit library")
  check(type(require("ffi")) == "table", "ffi library")
  local appdata = os.getenv("APPDATA")
  check(appdata and #appdata > 0, "APPDATA is set")
  check_eq(appdata, os.getenv("XDG_DATA_HOME"))
end)

test("the helpers report failures with the caller's file and line", function()
  check_error(function() check_eq(1, 2) end, "runner_test.lua:14: expected 2, got 1")
  check_error(function() check(false, "nope") end, "runner_test.lua:")
end)
