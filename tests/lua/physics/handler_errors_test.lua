-- A collision handler that fails while Box2D is busy (stepping, destroying a
-- fixture, switching a body off or changing its type): the error never
-- unwinds through Box2D. It goes on once Box2D has returned, to the caller
-- without a traceback function, or is reported with one; the world stays
-- usable and is collected as usual. Each case runs in a child process
-- (handler_errors.lua), so a Box2D assertion fails that case alone.
local child = dofile("support/child.lua")

local went = "the world went on"
local cases = {
  { "a begin handler's error reaches the update's caller", case = "step", phase = "BEGIN" },
  { "a pre-solve handler's error reaches the update's caller", case = "step", phase = "PRE_SOLVE" },
  { "a post-solve handler's error reaches the update's caller", case = "step", phase = "POST_SOLVE" },
  { "an end handler's error inside a fixture's destroy reaches its caller", case = "destroy" },
  { "an end handler's error inside setActive(false) reaches its caller", case = "deactivate" },
  { "an end handler's error inside setType reaches its caller", case = "retype" },
  { "with a traceback function each error is reported and the steps run whole", case = "reported",
    phase = "POST_SOLVE" },
  -- The traceback runs from the handler's own line to the script's call.
  { "an error nothing catches fails the run with the handler's traceback", case = "uncaught", phase = "BEGIN",
    status = 1, texts = { "fails in phase 1", "stack traceback:", "handler_errors.lua:15 in function",
      "handler_errors.lua:71 in main chunk" } },
}

local runs = {}
for i, c in ipairs(cases) do
  runs[i] = { script = "physics/handler_errors.lua", env = { KAMO_CASE = c.case, KAMO_PHASE = c.phase } }
end
local results = child.runAll(runs)
for i, c in ipairs(cases) do
  test(c[1], function()
    child.check(results[i].status, results[i].output, c.status or 0, c.texts or { went })
  end)
end
