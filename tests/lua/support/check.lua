-- Assertion helpers for the script tests. Each failure raises an error that
-- names the test's file and line, so the runner reports it and fails.

-- Status messages (texture memory use) say nothing a test looks at; a test
-- that wants them sets the level itself.
KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_WARNING)

-- logged(fn): runs fn with the log going to a file and returns what was
-- logged, so a test checks the refusals it provokes instead of printing them.
logged = dofile((debug.getinfo(1, "S").source:match("^@(.*/)") or "") .. "logged.lua")

local checksPassed, checksFailed, casesPassed, casesRun = 0, 0, 0, 0

-- Failed checks and the game's reported errors ("KVF ERROR"), oldest first,
-- each with the file that was running. Code under test may catch a failed
-- check (a message listener, a timer callback): what no case reported by
-- its end still fails the case, or the file (support/done.lua).
local problems = {}

-- The file whose main chunk runs at the bottom of the stack: the test file
-- while it runs.
local function runningFile()
  local file
  for level = 2, math.huge do
    local info = debug.getinfo(level, "S")
    if not info then return file end
    if info.what == "main" then file = info.source:gsub("^@", "") end
  end
end

local function noteProblem(text)
  problems[#problems + 1] = { file = runningFile(), text = text }
end

local function fail(message, level)
  checksFailed = checksFailed + 1
  -- The caller's place, as error(message, level + 1) would put it.
  local where = debug.getinfo(level + 1, "Sl")
  local text = (where and where.currentline > 0) and (where.short_src .. ":" .. where.currentline .. ": " .. message)
    or message
  noteProblem(text)
  error(text, 0)
end

-- The game reports the errors it lives on after by printing "KVF ERROR";
-- a test that provokes one on purpose replaces print while it does.
local gamePrint = print
function print(...)
  local text = select("#", ...) > 0 and tostring((...)) or ""
  if text:find("^KVF ERROR") then
    -- A failed check the game caught is noted once, as the check.
    local last = problems[#problems]
    if not (last and text:find(last.text, 1, true)) then noteProblem(text) end
  end
  return gamePrint(...)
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

-- Drops, from the problems noted since index first, the one that is the
-- error raised: the failed check it was, or the game's report of it.
local function dropRaised(first, raised)
  for i = #problems, first, -1 do
    local text = problems[i].text
    if text == raised or (text:find("^KVF ERROR") and text:find(raised, 1, true)) then
      table.remove(problems, i)
      return
    end
  end
end

-- Calls fn and checks that it raises an error whose text contains pattern.
function check_error(fn, pattern, message)
  local before = #problems
  local ok, err = pcall(fn)
  -- What fn raised was asked for, a failed check included; whatever else it
  -- noted on its way (a listener's failed check, a reported game error)
  -- still fails the case.
  if not ok then dropRaised(before + 1, tostring(err)) end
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

-- Takes the problems noted since index first, but the one that ended the
-- case (raised, reported with it); returns their texts.
local function takeProblems(first, raised)
  local texts = {}
  for i = first, #problems do
    local text = problems[i].text
    if text == raised then raised = nil else texts[#texts + 1] = text end
    problems[i] = nil
  end
  return texts
end

function test(name, fn)
  local first, raised = #problems + 1, nil
  local ok, err = xpcall(fn, function(e)
    raised = e
    return debug.traceback(e, 2)
  end)
  local caught = takeProblems(first, raised)
  casesRun = casesRun + 1
  if not ok then print(string.format("FAIL %s: %s", name, tostring(err))) end
  for _, text in ipairs(caught) do print(string.format("FAIL %s (caught on its way): %s", name, text)) end
  ok = ok and #caught == 0
  if ok then casesPassed = casesPassed + 1 end
  if not ok then failedCases[#failedCases + 1] = name end
  return ok
end

-- The problems noted outside every case, as texts naming their file;
-- taken once.
function stray_problems()
  local texts = {}
  for i, problem in ipairs(problems) do
    local file = problem.file or "?"
    texts[i] = problem.text:sub(1, #file) == file and problem.text or (file .. ": " .. problem.text)
  end
  takeProblems(1)
  return texts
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
