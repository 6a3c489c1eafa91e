-- Assertion helpers for the script tests. Each failure raises an error that
-- names the test's file and line, so the runner reports it and fails.

-- Status messages (texture memory use) say nothing a test looks at; a test
-- that wants them sets the level itself.
KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_WARNING)

-- logged(fn): runs fn with the log going to a file and returns what was
-- logged, so a test checks the refusals it provokes instead of printing them.
logged = dofile((debug.getinfo(1, "S").source:match("^@(.*/)") or "") .. "logged.lua")

local checksPassed, checksFailed, casesPassed, casesRun = 0, 0, 0, 0

local function fail(message, level)
  checksFailed = checksFailed + 1
  error(message, level + 1)
end

local function show(v)
  if type(v) == "string" then return string.format("%q", v) end
  return tostring(v)
end

function check(condition, message)
  if not condition then fail(message or "check failed", 2) end
  checksPassed = checksPassed + 1
  return condition
end

function check_eq(actual, expected, message)
  if actual ~= expected then
    fail(string.format("%sexpected %s, got %s", message and (message .. ": ") or "", show(expected), show(actual)), 2)
  end
  checksPassed = checksPassed + 1
end

function check_near(actual, expected, tolerance, message)
  tolerance = tolerance or 1e-6
  if type(actual) ~= "number" or math.abs(actual - expected) > tolerance then
    fail(string.format("%sexpected %s within %g, got %s", message and (message .. ": ") or "", show(expected), tolerance, show(actual)), 2)
  end
  checksPassed = checksPassed + 1
end

-- Calls fn and checks that it raises an error whose text contains pattern.
function check_error(fn, pattern, message)
  local ok, err = pcall(fn)
  if ok then fail((message or "expected an error") .. ", but the call succeeded", 2) end
  if pattern and not string.find(tostring(err), pattern, 1, true) then
    fail(string.format("%serror %s does not contain %s", message and (message .. ": ") or "", show(err), show(pattern)), 2)
  end
  checksPassed = checksPassed + 1
end

-- Cases: test(name, fn) runs fn protected, so one failing case neither hides
-- nor stops the others. Each failure is printed with its name and traceback;
-- support/done.lua, run after the test file, fails the file when any case
-- failed and names them all.
local failedCases = {}

function test(name, fn)
  local ok, err = xpcall(fn, debug.traceback)
  casesRun = casesRun + 1
  if ok then casesPassed = casesPassed + 1 end
  if not ok then
    failedCases[#failedCases + 1] = name
    print(string.format("FAIL %s: %s", name, tostring(err)))
  end
  return ok
end

-- The names of the cases that failed so far, in order.
function failed_tests()
  local names = {}
  for i, name in ipairs(failedCases) do names[i] = name end
  return names
end

-- What passed, as done.lua ends a file's output: the cases, or for a file
-- that has none, its checks; nil for a file that checks nothing (a script
-- whose printed output is checked) and after a check failed.
function passed_summary()
  if checksFailed > 0 then return nil end
  local function passed(count, what) return string.format("%d %s%s passed", count, what, count == 1 and "" or "s") end
  if casesRun > 0 then return passed(casesPassed, "case") end
  if checksPassed > 0 then return passed(checksPassed, "check") end
end
