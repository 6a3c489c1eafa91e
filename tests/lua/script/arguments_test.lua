-- The method prologue: signature check (message 8), cast check (message 0),
-- and no results when either fails.
local T = KAMOTestObject
local logName = os.tmpname()
KAMOLogMgr.openFile(logName)

local function logged()
  KAMOLogMgr.closeFile()
  local f = assert(io.open(logName, "r"))
  local text = f:read("*a")
  f:close()
  KAMOLogMgr.openFile(logName)  -- truncates for the next case
  return text
end

local o = T.new()
check_eq(o:add(1, 2), 3)
check_eq(logged(), "")

check_eq(select("#", o:add(1)), 0, "a missing number gives no results")
local text = logged()
check(string.find(text, string.rep("-", 64) .. "\n", 1, true) == 1, text)
check(string.find(text, "Param type mismatch at position 3: expected a 'number' but got a 'nil'", 1, true), text)
check(string.find(text, "stack traceback:", 1, true), text)

check_eq(select("#", o:add(1, "2")), 0, "strings are not numbers here")
check(string.find(logged(), "position 3: expected a 'number' but got a 'string'", 1, true))

-- A userdata of another library, or a singleton, is not this class.
local methods = T.getInterfaceTable()
check_eq(select("#", methods.add(io.stdout, 1, 2)), 0)
check(string.find(logged(), "Bad cast at position 1: unexpected 'userdata'", 1, true))
o:setPartner(io.stdout)
check(string.find(logged(), "Bad cast at position 2", 1, true))
check_eq(o:getPartner(), nil)

-- Nor is one dressed in the environment the engine's userdata share.
local forgeries = {crypto.hmac.new("sha1", "k"), io.tmpfile()}
for i, forged in ipairs(forgeries) do
  debug.setfenv(forged, debug.getfenv(T.new()))
  check_eq(select("#", methods.add(forged, 1, 2)), 0, i)
  check(string.find(logged(), "Bad cast at position 1: unexpected 'userdata'", 1, true), i)
  o:setPartner(forged)
  check(string.find(logged(), "Bad cast at position 2", 1, true), i)
end
forgeries[2]:close()

-- With checking off, a bad argument falls back to its default, and a self
-- that is no userdata at all returns nothing without a message.
KAMOLogMgr.setTypeCheckLuaParams(false)
check_eq(o:add(1), 1)
check_eq(select("#", methods.getRetainCount({})), 0)
KAMOLogMgr.setTypeCheckLuaParams(true)
check_eq(logged(), "")

-- Classes only the engine makes refuse new.
check_eq(select("#", T.newUnsupported()), 0)
check(string.find(logged(), "Method 'new' is unsupported.", 1, true))

KAMOLogMgr.closeFile()
os.remove(logName)
