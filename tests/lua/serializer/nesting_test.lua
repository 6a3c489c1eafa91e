-- Native code calling scripts that call it again without end (a serializer
-- asking a class for its name, which serializes again) is stopped by a bound
-- on the nesting, as a script error, long before the native stack runs out.
-- Each case runs in a child process (nesting.lua) with the stack size given.
local child = dofile("support/child.lua")

local cases = {}
for _, stackKiB in ipairs({ 6144, 8192 }) do
  cases[#cases + 1] = { "the overflow reaches the caller on a stack of " .. stackKiB .. " KiB", stackKiB = stackKiB }
  cases[#cases + 1] = { "the overflow is reported on a stack of " .. stackKiB .. " KiB", stackKiB = stackKiB,
    case = "reported" }
end

local runs = {}
for i, c in ipairs(cases) do
  runs[i] = { script = "serializer/nesting.lua", env = { KAMO_CASE = c.case or "caught" }, stackKiB = c.stackKiB }
end
local results = child.runAll(runs)
for i, c in ipairs(cases) do
  test(c[1], function() child.check(results[i].status, results[i].output, 0, { "the serializer came back" }) end)
end
