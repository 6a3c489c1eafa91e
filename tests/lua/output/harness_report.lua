-- The case harness: a failing case is reported by name with where it failed,
-- the cases after it still run, and the file fails at the end naming every
-- failed case (support/done.lua).
local ran = {}
test("first failing", function() check_eq(1 + 1, 3, "sum") end)
test("passing", function() ran[#ran + 1] = "passing" end)
test("second failing", function() error("raised here") end)
test("after the failures", function() ran[#ran + 1] = "after" end)
print("ran: " .. table.concat(ran, ","))
