-- Runs scripts in child processes of the runner running the test, so that a
-- crash or a hang there fails the case that asked for the run instead of
-- ending the whole test file. A child starts from tests/lua as the test did,
-- between the assertion helper and the closing check, and inherits the
-- environment (display, sound server).
local child = {}

local function quote(text)
  return "'" .. tostring(text):gsub("'", "'\\''") .. "'"
end

local function readAll(path)
  local file = io.open(path, "r")
  if not file then return nil end
  local text = file:read("*a")
  file:close()
  return text
end

-- Runs every run of the list, `parallel` at a time (4 by default), and
-- answers one result per run: { status = exit status (124 when the time
-- limit ended it), output = what it printed on both outputs }.
-- A run is { script = path from tests/lua, env = { NAME = value },
-- seconds = time limit (60 by default), stackKiB = native stack size }.
function child.runAll(runs, parallel)
  parallel = parallel or 4
  local dir = os.tmpname()
  assert(os.remove(dir))
  assert(lfs.mkdir(dir))
  -- The shell's parent is this runner: its children run the same program.
  local lines = { 'exe=$(readlink "/proc/$PPID/exe")' }
  for i, run in ipairs(runs) do
    local setup = {}
    for name, value in pairs(run.env or {}) do
      setup[#setup + 1] = "export " .. name .. "=" .. quote(value) .. ";"
    end
    if run.stackKiB then setup[#setup + 1] = "ulimit -s " .. run.stackKiB .. ";" end
    lines[#lines + 1] = string.format(
      '(%s timeout -k 5 %d "$exe" support/check.lua %s support/done.lua >%s/out.%d 2>&1; echo $? >%s/status.%d) &',
      table.concat(setup, " "), run.seconds or 60, quote(run.script), quote(dir), i, quote(dir), i)
    if i % parallel == 0 then lines[#lines + 1] = "wait" end
  end
  lines[#lines + 1] = "wait"
  os.execute(table.concat(lines, "\n"))
  local results = {}
  for i = 1, #runs do
    local status = readAll(dir .. "/status." .. i)
    results[i] = { status = tonumber(status or ""), output = readAll(dir .. "/out." .. i) or "" }
  end
  os.execute("rm -rf " .. quote(dir))
  return results
end

-- One run: its status and output.
function child.run(run)
  local result = child.runAll({ run })[1]
  return result.status, result.output
end

-- Checks that a child ended with the status and printed each text in the
-- list; a failure shows what the child printed.
function child.check(status, output, expectedStatus, texts)
  local function fail(what)
    error(string.format("%s\n--- the child printed:\n%s---", what, output), 3)
  end
  if status ~= expectedStatus then fail(string.format("exit status %s, expected %d", tostring(status), expectedStatus)) end
  for _, text in ipairs(texts or {}) do
    if not output:find(text, 1, true) then fail("no output containing: " .. text) end
  end
end

return child
