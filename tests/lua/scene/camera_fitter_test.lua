-- Camera anchors and the camera fitter: the fit around the anchors' union
-- (ordered rectangles, parents' translation only, minimum size), bounds,
-- damping per step, snapping, the fit mode bits and bad arguments.
local clock = dofile("support/simclock.lua")
dofile("serializer/graph.lua")
local frame = clock.frame
frame(0)
local E = 1e-4
local F = KAMOCameraFitter2D
-- The mode bits live with the methods, on every instance.
local M = F.new()

-- A 1024 by 768 viewport with one window unit per world unit: a camera at
-- the origin with scale 1 shows 1024 by 768 world units about (0, 0).
local function viewport()
  local v = KAMOViewport.new()
  v:setSize(1024, 768)
  v:setScale(1024, 768)
  return v
end

local function anchor(x0, y0, x1, y1, parent)
  local a = KAMOCameraAnchor2D.new()
  if x0 then a:setRect(x0, y0, x1, y1) end
  if parent then a:setParent(parent) end
  return a
end

-- A started fitter over the anchors, moving a fresh camera.
local function fitter(anchors, damper)
  local f = F.new()
  f:setViewport(viewport())
  local camera = KAMOTransform.new()
  f:setCamera(camera)
  f:setDamper(damper or 0)
  for _, a in ipairs(anchors or {}) do f:insertAnchor(a) end
  f:start()
  f.camera = camera
  return f
end

local function checkFit(f, x, y, scale, label)
  local fx, fy = f:getFitLoc()
  check_near(fx, x, E, label .. ": fit x")
  check_near(fy, y, E, label .. ": fit y")
  check_near(f:getFitScale(), scale, 1e-6, label .. ": fit scale")
end

test("the fit frames the anchors' union with the view's aspect", function()
  local parent = KAMOTransform.new()
  parent:setLoc(100, 50, 7)
  parent:setRot(0, 0, 45)
  parent:setScl(3, 3, 3)
  local cases = {
    -- { label, anchors, min, fit x, fit y, fit scale }
    { "a reversed rectangle is ordered", { anchor(10, 20, -10, -20), anchor(0, 0, 30, 5) }, 0, 10, 0, 40 / 768 },
    { "two anchors", { anchor(0, 0, 10, 10), anchor(20, 5, 30, 8) }, 0, 15, 5, 30 / 1024 },
    { "grown to the minimum", { anchor(0, 0, 10, 10) }, 20, 5, 5, 20 / 768 },
    { "a parent's translation only", { anchor(-1, -2, 1, 2, parent) }, 0, 100, 50, 4 / 768 },
    { "setRect() is empty at the location", { anchor(0, 0, 10, 10), anchor(1, 1, 2, 2, parent) }, 0, 50, 25,
      100 / 1024 },
  }
  cases[#cases][2][2]:setRect()
  for _, case in ipairs(cases) do
    local f = fitter(case[2])
    f:setMin(case[3])
    frame(1)
    checkFit(f, case[4], case[5], case[6], case[1])
    local tx, ty = f:getTargetLoc()
    check_near(tx, case[4], E, case[1] .. ": the target is the fit without bounds")
    check_near(ty, case[5], E, case[1])
    f:stop()
  end
end)

test("anchors follow their parent in the same step, and keep its last place when unlinked", function()
  local parent = KAMOTransform.new()
  local a = anchor(-10, -10, 10, 10, parent)
  local f = fitter({ a })
  frame(1)
  parent:setLoc(300, -200, 0)
  frame(1)
  checkFit(f, 300, -200, 20 / 768, "moved parent")
  local x, y = f.camera:getLoc()
  check(x == 300 and y == -200, "the camera is on the anchor after one step")
  a:setParent(nil)
  parent:setLoc(0, 0, 0)
  frame(1)
  checkFit(f, 300, -200, 20 / 768, "unlinked")
  f:removeAnchor(a)
  f:setFitLoc(1, 2)
  frame(1)
  checkFit(f, 1, 2, 20 / 768, "a fit set by hand")
  f:stop()
end)

test("damping moves the camera a fraction per step", function()
  local cases = {
    -- { damper, camera x after steps 1, 2, 3 (target x 64) }
    { 0, { 64, 64, 64 } },
    { -1, { 64, 64, 64 } },
    { 0.5, { 32, 48, 56 } },
    { 0.75, { 16, 28, 37 } },
    { 1, { 0, 0, 0 } },
    { 2, { 0, 0, 0 } },
  }
  for _, case in ipairs(cases) do
    local f = fitter({ anchor(60, -4, 68, 4) }, case[1])
    f.camera:setScl(2, 3, 4)
    for step, x in ipairs(case[2]) do
      frame(1)
      local cx, cy = f.camera:getLoc()
      check_near(cx, x, E, "damper " .. case[1] .. " step " .. step)
      check_near(cy, 0, E)
      local sx, sy, sz = f.camera:getScl()
      check(sx == sy and sz == 1, "the scale stays uniform")
    end
    local sx = f.camera:getScl()
    if case[1] >= 1 then check_eq(sx, 2, "damper " .. case[1] .. " keeps the scale") end
    if case[1] <= 0 then check_eq(f:getFitDistance(), 0, "on the target") end
    f:stop()
  end
end)

test("bounds keep the view inside them", function()
  local f = fitter({ anchor(0, 0, 100, 30) })
  frame(1)
  checkFit(f, 50, 15, 100 / 1024, "without bounds")
  f:setBounds(0, 0, 50, 50)
  check_eq(f:getFitMode(), M.FITTING_MODE_DEFAULT + M.FITTING_MODE_APPLY_BOUNDS)
  frame(1)
  -- The anchors are clipped to 50 by 30; the 4:3 view of that is shifted up
  -- to start at the bounds' bottom.
  checkFit(f, 25, 15, 50 / 1024, "clipped")
  local tx, ty = f:getTargetLoc()
  check_near(tx, 25, E)
  check_near(ty, 18.75, E)
  check_near(f:getTargetScale(), 50 / 1024, 1e-6)
  local x, y = f.camera:getLoc()
  check(math.abs(x - 25) < E and math.abs(y - 18.75) < E, "the camera is on the target")

  -- A fit larger than the bounds shrinks to them: a 10 by 10 box shows a
  -- 10 by 7.5 view about the fitted centre, moved inside.
  f:clearFitMode(M.FITTING_MODE_APPLY_ANCHORS)
  f:setBounds(0, 0, 10, 10)
  f:setFitLoc(9, 9)
  f:setFitScale(1)
  tx, ty = f:getTargetLoc()
  check_near(tx, 5, E)
  check_near(ty, 10 - 3.75, E)
  check_near(f:getTargetScale(), 10 / 1024, 1e-6)

  -- setBounds() stops applying them and keeps their values.
  local log = graph.openLog()
  f:setBounds()
  check(log.take() ~= "", "the mismatch is logged")
  log.close()
  check_eq(f:getFitMode(), M.FITTING_MODE_SEEK_LOC + M.FITTING_MODE_SEEK_SCALE)
  f:setFitLoc(9, 9)
  tx, ty = f:getTargetLoc()
  check(tx == 9 and ty == 9, "no bounds")
  f:setFitMode(M.FITTING_MODE_APPLY_BOUNDS)
  f:setFitLoc(9, 9)
  tx = f:getTargetLoc()
  check_near(tx, 5, E, "the old bounds again")
  f:stop()
end)

test("fit mode bits, snapping, clearing", function()
  local f = F.new()
  check_eq(f:getFitMode(), 7)
  f:setFitMode(8)
  check_eq(f:getFitMode(), 15)
  f:clearFitMode()
  check_eq(f:getFitMode(), 0)
  f:setFitMode()
  check_eq(f:getFitMode(), 7)
  check_eq(f:getFitDistance(), 0, "no camera")

  f = fitter({ anchor(0, 0, 10, 10) }, 1)
  frame(1)
  check_near(f:getFitDistance(), math.sqrt(5 * 5 + 5 * 5 + (10 / 768 - 1) ^ 2), E)
  f:setFitLoc(7, 8, true)
  local x, y = f.camera:getLoc()
  check(x == 7 and y == 8, "setFitLoc snaps the location")
  f:setFitScale(2, true)
  check_eq(f.camera:getScl(), 2, "setFitScale snaps the scale")
  check_eq(f:getFitMode(), M.FITTING_MODE_SEEK_LOC + M.FITTING_MODE_SEEK_SCALE, "the anchors no longer drive the fit")
  local other = KAMOTransform.new()
  f:snapToTarget(other)
  x, y = other:getLoc()
  check(x == 7 and y == 8 and other:getScl() == 2, "snapToTarget on another transform")

  f:setDamper(0)
  f:clearAnchors()
  f:setFitLoc(100, 100)
  frame(1)
  x, y = f.camera:getLoc()
  check(x == 7 and y == 8, "clearAnchors drops the camera too")
  check_eq(f:getFitDistance(), 0)
  check(f:isBusy(), "the fitter runs until stopped")
  f:stop()
end)

test("bad arguments change nothing", function()
  local a = anchor(0, 0, 10, 10)
  local f = fitter({ a }, 0.5)
  f:setMin(4)
  f:setBounds(-100, -100, 100, 100)
  local log = graph.openLog()
  local calls = {
    function() f:setDamper("x") end,
    function() f:setMin({}) end,
    function() f:setFitLoc("1", 2) end,
    function() f:setFitScale(true) end,
    function() f:setFitMode("8") end,
    function() f:clearFitMode("15") end,
    function() f:setBounds(1, 2, "3", 4) end,
    function() f:setCamera(5) end,
    function() f:setViewport("v") end,
    function() f:insertAnchor(5) end,
    function() f:removeAnchor() end,
    function() f:snapToTarget(1) end,
    function() a:setRect("a", 0, 1, 1) end,
    function() a:setParent(3) end,
    function() f.getFitMode(a) end,
    function() a.setRect(f, 0, 0, 1, 1) end,
  }
  for _, call in ipairs(calls) do call() end
  local text = log.take()
  log.close()
  local _, mismatches = text:gsub("\n", "")
  check(mismatches >= #calls, "each bad call is logged")
  check_eq(f:getFitMode(), 15)
  frame(1)
  checkFit(f, 5, 5, 10 / 768, "unchanged")
  local x = f.camera:getLoc()
  check_near(x, 2.5, E, "damper 0.5 kept")

  -- An object of another class detaches the camera.
  local log2 = graph.openLog()
  f:setCamera(KAMOViewport.new())
  check(log2.take() ~= "", "a bad cast is logged")
  log2.close()
  frame(1)
  check_eq(f.camera:getLoc(), 2.5, "the camera no longer moves")
  f:stop()
end)
