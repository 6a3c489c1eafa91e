-- LuaJIT's trace compiler is on in the engine's states, and table loops it
-- compiles run correctly. The loops of pairs_next_loops.lua kill the process
-- on a library that miscompiles them (hence a process of their own); the
-- build refuses such a library unless told to build anyway, and then the
-- engine starts with the compiler off and this test is disabled.

test("the trace compiler is on", function()
  check(jit.status(), "jit.status()")
end)

test("nested pairs and next loops run to their end when compiled", function()
  check_eq(dofile("script/pairs_next_loops.lua"), 4000)
  check(require("jit.util").traceinfo(1) ~= nil, "the loops were compiled into traces")
end)
