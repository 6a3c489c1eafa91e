-- Run after a test file: fails it when any of its test(name, fn) cases
-- failed, and otherwise ends its output with one line of what passed.
local failed = failed_tests()
-- A window test that failed may never reach its own quit: end the loop now.
KAMOTestSim.quitOnFailure(#failed)
if #failed > 0 then error(string.format("%d case(s) failed: %s", #failed, table.concat(failed, ", ")), 0) end
local summary = passed_summary()
if summary then print(summary) end
