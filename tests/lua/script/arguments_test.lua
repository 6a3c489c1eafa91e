-- The method prologue: signature check (message 8), cast check (message 0),
-- and no results when either fails.
local T = KAMOTestObject
local methods = T.getInterfaceTable()
local logName = os.tmpname()
KAMOLogMgr.openFile(logName)

-- What the log holds since the last call; the log starts over.
local function logText()
  KAMOLogMgr.closeFile()
  local f = assert(io.open(logName, "r"))
  local text = f:read("*a")
  f:close()
  KAMOLogMgr.openFile(logName)  -- truncates for the next case
  return text
end

test("a call that fits its signature logs nothing", function()
  check_eq(T.new():add(1, 2), 3)
  check_eq(logText(), "")
end)

test("a wrong argument gives no results and logs the mismatch with a traceback", function()
  local o = T.new()
  check_eq(select("#", o:add(1)), 0, "a missing number gives no results")
  local text = logText()
  check(string.find(text, string.rep("-", 64) .. "\n", 1, true) == 1, text)
  check(string.find(text, "Param type mismatch at position 3: expected a 'number' but got a 'nil'", 1, true), text)
  check(string.find(text, "stack traceback:", 1, true), text)
  check_eq(select("#", o:add(1, "2")), 0, "strings are not numbers here")
  check(string.find(logText(), "position 3: expected a 'number' but got a 'string'", 1, true))
end)

test("a userdata of another library is not this class", function()
  local o = T.new()
  check_eq(select("#", methods.add(io.stdout, 1, 2)), 0)
  check(string.find(logText(), "Bad cast at position 1: unexpected 'userdata'", 1, true))
  o:setPartner(io.stdout)
  check(string.find(logText(), "Bad cast at position 2", 1, true))
  check_eq(o:getPartner(), nil)
end)

test("nor is one dressed in the environment the engine's userdata share", function()
  local o = T.new()
  -- newproxy() holds no bytes at all: nothing may be read from it.
  local forgeries = {crypto.hmac.new("sha1", "k"), io.tmpfile(), newproxy()}
  for i, forged in ipairs(forgeries) do
    debug.setfenv(forged, debug.getfenv(T.new()))
    check_eq(select("#", methods.add(forged, 1, 2)), 0, i)
    check(string.find(logText(), "Bad cast at position 1: unexpected 'userdata'", 1, true), i)
    o:setPartner(forged)
    check(string.find(logText(), "Bad cast at position 2", 1, true), i)
  end
  forgeries[2]:close()
end)

test("the engine's finalizer given to another library's userdata leaves it alone", function()
  local finalizer = debug.getmetatable(T.new()).__gc
  -- Pointer-sized, and as large as the engine's own userdata.
  for _, forged in ipairs({crypto.hmac.new("sha1", "k"), crypto.evp.new("sha1")}) do
    local own = debug.getmetatable(forged)
    debug.setmetatable(forged, {
      __gc = function(u)
        debug.setmetatable(u, {__gc = finalizer}) -- as the engine's ref table has it
        finalizer(u)
        debug.setmetatable(u, own) -- then the library frees what it holds
        own.__gc(u)
      end,
    })
  end
  collectgarbage("collect")
  collectgarbage("collect")
  check_eq(logText(), "")
end)

test("with checking off a bad argument takes its default and no self returns nothing", function()
  local o = T.new()
  KAMOLogMgr.setTypeCheckLuaParams(false)
  local sum = o:add(1)
  local results = select("#", methods.getRetainCount({}))
  KAMOLogMgr.setTypeCheckLuaParams(true)
  check_eq(sum, 1)
  check_eq(results, 0)
  check_eq(logText(), "")
end)

test("classes only the engine makes refuse new", function()
  check_eq(select("#", T.newUnsupported()), 0)
  check(string.find(logText(), "Method 'new' is unsupported.", 1, true))
end)

KAMOLogMgr.closeFile()
os.remove(logName)
