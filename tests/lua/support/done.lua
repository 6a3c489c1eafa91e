-- Run after a test file: fails it when any of its test(name, fn) cases
-- failed, and otherwise ends its output with one line of what passed.
local failed = failed_tests()
-- Failed checks and game errors outside the cases that nothing raised to
-- the runner (a listener's, a timer's) fail the file too.
local stray = stray_problems()
for _, text in ipairs(stray) do print("FAIL outside the cases: " .. text) end
-- A window test that failed may never reach its own quit: end the loop now.
KAMOTestSim.quitOnFailure(#failed + #stray)
if #failed > 0 then error(string.format("%d case(s) failed: %s", #failed, table.concat(failed, ", ")), 0) end
if #stray > 0 then error(string.format("%d failure(s) outside the cases: %s", #stray, stray[1]), 0) end
local summary = passed_summary()
if summary then print(summary) end
