-- Levels, the log file, and the message table.
local logName = os.tmpname()
local function readLog()
  KAMOLogMgr.closeFile()
  local f = assert(io.open(logName, "r"))
  local text = f:read("*a")
  f:close()
  KAMOLogMgr.openFile(logName)
  return text
end
KAMOLogMgr.openFile(logName)
local o = KAMOTestObject.new()
local MISMATCH = "Param type mismatch at position %d: expected a '%s' but got a '%s'"

test("the levels, message ids and build kind are constants", function()
  check_eq(KAMOLogMgr.LOG_ERROR, 1)
  check_eq(KAMOLogMgr.KAMO_ParamTypeMismatch_DSS, 8)
  check_eq(KAMOLogMgr.KAMOTexture_NonPowerOfTwo_SDD, 21)
  check_eq(KAMOLogMgr.isDebugBuild(), false)
  -- Built-in ids past a gap in the table keep their constants.
  check_eq(KAMOLogMgr.KAMOTextBundle_BadCatalog_SS, 1060)
  check_eq(KAMOLogMgr.KAMOXmlParser_Refused_SS, 1066)
end)

test("no level silences everything; the error level logs errors", function()
  KAMOLogMgr.setLogLevel()  -- no argument silences everything
  o:add()
  check_eq(readLog(), "")
  KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_ERROR)
  o:add()
  check(string.find(readLog(), "Param type mismatch", 1, true))
end)

test("a message can be removed, and replaced by a format of the same arguments", function()
  KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_ERROR)
  KAMOLogMgr.registerLogMessage(8)
  o:add()
  check_eq(readLog(), "")
  KAMOLogMgr.registerLogMessage(8, "wrong: %d %d %d")  -- refused: would read strings as numbers
  o:add()
  check(string.find(readLog(), "must take the same arguments", 1, true))
  KAMOLogMgr.registerLogMessage(8, "Mismatch %d (%s / %s)", 1)
  o:add()
  check(string.find(readLog(), "Mismatch 2 (number / nil)", 1, true))
  KAMOLogMgr.registerLogMessage(8, MISMATCH, 1)
  KAMOLogMgr.registerLogMessage(100000, "script message")  -- an id the engine leaves free
  KAMOLogMgr.registerLogMessage(1060, "%d")
  check(string.find(readLog(), "must take the same arguments as \"TEXTBUNDLE:", 1, true))
end)

-- The engine's own messages past the first 22 take ids from 1000 on: the
-- ids below are free for scripts, in any format.
test("ids 22 to 999 are free for a script's messages", function()
  for name, id in pairs(KAMOLogMgr) do
    if type(name) == "string" and name:find("^KAMO") and type(id) == "number" then
      check(id <= 21 or id >= 1000, name .. " takes id " .. id)
    end
  end
  KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_STATUS)
  for _, id in ipairs({ 22, 100, 290, 999 }) do
    KAMOLogMgr.registerLogMessage(id, "script message " .. id)
    check_eq(readLog(), "", "id " .. id .. " added")
    KAMOLogMgr.registerLogMessage(id)
  end
end)

-- An id that is not a whole number in 0..2^32-1 is refused, never wrapped
-- onto a built-in message (2^32 + 8 would become 8).
test("an id that is not a whole 32-bit number is refused", function()
  KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_ERROR)
  for _, id in ipairs({ 2 ^ 32 + 8, 8.5, -1, 0 / 0, 2 ^ 53, math.huge }) do
    KAMOLogMgr.registerLogMessage(id, "replaced %d %s %s")
    check(string.find(readLog(), "is not a whole number", 1, true), "id " .. tostring(id))
    KAMOLogMgr.registerLogMessage(id)
    check(string.find(readLog(), "is not a whole number", 1, true), "removing id " .. tostring(id))
    o:add()
    check(string.find(readLog(), "Param type mismatch at position 2", 1, true), "message 8 kept, id " .. tostring(id))
  end
end)

test("log writes to standard output, never to the log file", function()
  KAMOLogMgr.log("to stdout\n")
  check_eq(readLog(), "")
end)

KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_STATUS)
KAMOLogMgr.closeFile()
KAMOLogMgr.closeFile()  -- without an open file: nothing
os.remove(logName)
