-- One failing case among passing ones fails the file.
test("passes", function() check(true) end)
test("fails", function() check(false, "this case fails") end)
test("passes too", function() check(true) end)
