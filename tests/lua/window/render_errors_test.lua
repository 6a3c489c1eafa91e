-- A render callback that fails while a frame is drawn: the frame is
-- finished (no further scripts run in it) and the error goes on afterwards,
-- to the render's caller without a traceback function, or is reported with
-- one. From the runner's frame loop the process then ends in order with 1,
-- never from inside the frame, where ending it could hang on the software
-- renderer's threads. Each case runs in a child process (render_errors.lua).
local child = dofile("support/child.lua")

local cases = {
  { "the error reaches KAMOTestSim.render after the frame is finished", case = "render", status = 0,
    texts = { "the frames went on" } },
  { "with a traceback function the error is reported and the frame goes on", case = "reported", status = 0,
    texts = { "the frames went on" } },
  { "in the frame loop the error ends the process in order", case = "loop", status = 1,
    texts = { "render_errors.lua:21: draw fails", "stack traceback:", "finalized" } },
}
local loopRuns = 30

local runs = {}
for i, c in ipairs(cases) do
  runs[i] = { script = "window/render_errors.lua", env = { KAMO_CASE = c.case }, seconds = 120 }
end
-- A hang lasts for ever: the limit only has to outlast a slow machine
-- (a sanitizer build, many tests at once).
for i = 1, loopRuns do
  runs[#runs + 1] = { script = "window/render_errors.lua", env = { KAMO_CASE = "loop" }, seconds = 120 }
end
local results = child.runAll(runs, 8)

local function checkRun(result, c)
  child.check(result.status, result.output, c.status, c.texts)
  check(not result.output:find("PANIC", 1, true), "no panic:\n" .. result.output)
end

for i, c in ipairs(cases) do
  test(c[1], function() checkRun(results[i], c) end)
end

test("thirty runs of the failing frame loop each end within the time limit", function()
  local loop = cases[3]
  for i = #cases + 1, #cases + loopRuns do checkRun(results[i], loop) end
end)
