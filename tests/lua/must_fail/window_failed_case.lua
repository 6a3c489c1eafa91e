-- A window test with a failing case and no quit of its own: the closing
-- check ends the frame loop and the runner fails at once.
KAMOSim.openWindow("failed case", 64, 48)
test("a case that fails", function() check_eq(1, 2) end)
