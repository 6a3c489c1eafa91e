-- Shared by the data tests: a fresh temporary folder made the file layer's
-- working directory, whole files written and read through the standard
-- library, and the log text written while a function runs.
local support = {}

-- Returns the folder (absolute, ending in "/") and the function that moves
-- back and removes it with everything in it.
function support.sandbox()
  local dir, leave = dofile("vfs/sandbox.lua")()
  return dir .. "/", leave
end

function support.write(path, bytes)
  local f = assert(io.open(path, "wb"))
  f:write(bytes)
  f:close()
end

function support.read(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local bytes = f:read("*a")
  f:close()
  return bytes
end

-- Runs fn; returns the log text written meanwhile, then fn's results.
function support.logged(fn, ...)
  local name = os.tmpname()
  KAMOLogMgr.openFile(name)
  local results = { n = 0 }
  local function keep(...)
    results.n = select("#", ...)
    for i = 1, results.n do results[i] = select(i, ...) end
  end
  keep(fn(...))
  KAMOLogMgr.closeFile()
  local text = support.read(name) or ""
  os.remove(name)
  return text, unpack(results, 1, results.n)
end

-- Runs a shell command in the folder; fails the test when it fails.
function support.shell(dir, command)
  assert(os.execute("cd '" .. dir .. "' && " .. command) == 0, command)
end

return support
