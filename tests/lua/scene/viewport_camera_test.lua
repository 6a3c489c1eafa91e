-- Viewports and cameras: world-per-window scale, the projection of the game's
-- set-up (world (0, 0) at the window's top left, y down), normalised-to-window
-- mapping, rotation and offset, and the camera's view, billboard and
-- projection matrices for a 1024 by 768 viewport.
dofile("serializer/graph.lua")
local E = 1e-5

-- Matrices come as 16 numbers by columns.
local function mtx(...) return { ... } end
local function apply(m, x, y, z)
  local w = m[4] * x + m[8] * y + m[12] * z + m[16]
  return (m[1] * x + m[5] * y + m[9] * z + m[13]) / w, (m[2] * x + m[6] * y + m[10] * z + m[14]) / w,
    (m[3] * x + m[7] * y + m[11] * z + m[15]) / w
end
local function checkMtx(message, actual, expected, tolerance)
  for i = 1, 16 do check_near(actual[i], expected[i], tolerance or E, message .. " element " .. (i - 1)) end
end

-- World to window through a viewport: projection, then normalised to window.
local function worldToWnd(viewport, x, y)
  local proj, toWnd = mtx(viewport:getProjMtx()), mtx(viewport:getNormToWndMtx())
  local nx, ny, nz = apply(proj, x, y, 0)
  return apply(toWnd, nx, ny, nz)
end

local V = KAMOViewport
local C = KAMOCamera

-- The game's viewport: 1024 by 768, one world unit a pixel, y down from the
-- top left.
local game = V.new()
game:setSize(1024, 768)
game:setScale(1024, -768)
game:setOffset(-1, 1)

-- A 1024 by 768 viewport with its scale unset, and a camera the camera
-- cases share.
local view = V.new()
view:setSize(1024, 768)
view:setScale(0, 0)
local camera = C.new()

test("the window-per-world scale: an unset axis follows the other", function()
  local fresh = V.new()
  check_eq(select("#", fresh:getRect()), 4)
  local x0, y0, x1, y1 = fresh:getRect()
  check(x0 == 0 and y0 == 0 and x1 == 1 and y1 == 1, "the unit rectangle")
  local scales = {
    { nil, { 1, 1 } },
    { { 1024, 768 }, { 1, 1 } },
    { { 1024, 0 }, { 1, 1 } },
    { { 0, 768 }, { 1, 1 } },
    { { 0, 0 }, { 1, 1 } },
    { { 512, 0 }, { 2, 2 } },
    { { -1024, 768 }, { -1, 1 } },
    { { 1024, -768 }, { 1, -1 } },
  }
  for _, case in ipairs(scales) do
    local v = V.new()
    v:setSize(1024, 768)
    local label = "default"
    if case[1] then
      v:setScale(case[1][1], case[1][2])
      label = case[1][1] .. "," .. case[1][2]
    end
    local sx, sy = v:getScale()
    if not case[1] then case[2] = { 1024, 768 } end
    check_near(sx, case[2][1], E, "scale x for " .. label)
    check_near(sy, case[2][2], E, "scale y for " .. label)
  end
  -- Without an offset world (0, 0) is the rectangle's centre; one world unit spans it.
  check_near(select(1, worldToWnd(fresh, 0, 0)), 0.5, E)
  check_near(select(1, worldToWnd(fresh, 0.5, 0)), 1, E)
end)

test("the game's set-up puts world (0, 0) at the window's top left, y down", function()
  check_near(game:getAspect(), 4 / 3, E)
  local points = { { 0, 0, 0, 0 }, { 1024, 768, 1024, 768 }, { 512, 384, 512, 384 }, { 100, 10, 100, 10 } }
  for _, p in ipairs(points) do
    local wx, wy = worldToWnd(game, p[1], p[2])
    check_near(wx, p[3], 1e-3, "window x of " .. p[1])
    check_near(wy, p[4], 1e-3, "window y of " .. p[2])
  end
  local nx, ny = apply(mtx(game:getProjMtx()), 0, 0, 0)
  check(nx == -1 and ny == 1, "world (0, 0) is the normalised top left")
  local _, _, nz = apply(mtx(game:getProjMtx()), 0, 0, 5)
  check_eq(nz, -5, "z is turned around")
end)

test("the normalised-to-window matrix of a rectangle placed away from the corner", function()
  local placed = V.new()
  placed:setSize(100, 50, 300, 250)
  local x0, y0, x1, y1 = placed:getRect()
  check(x0 == 100 and y0 == 50 and x1 == 300 and y1 == 250, "four numbers place the rectangle")
  local toWnd = mtx(placed:getNormToWndMtx())
  local wx, wy = apply(toWnd, -1, 1, 0)
  check(wx == 100 and wy == 50, "normalised top left")
  wx, wy = apply(toWnd, 1, -1, 0)
  check(wx == 300 and wy == 250, "normalised bottom right")
end)

test("rotation turns the projected scene by minus its angle; the offset shifts it", function()
  local turned = V.new()
  turned:setSize(2, 2)
  turned:setScale(2, 2)
  turned:setRotation(90)
  local nx, ny = apply(mtx(turned:getProjMtx()), 1, 0, 0)
  check_near(nx, 0, E)
  check_near(ny, -1, E)
  turned:setRotation()
  turned:setOffset(0.5, -0.5)
  nx, ny = apply(mtx(turned:getProjMtx()), 1, 0, 0)
  check_near(nx, 1.5, E)
  check_near(ny, -0.5, E)
end)

test("zero sizes give infinities and NaNs, never a crash", function()
  local empty = V.new()
  empty:setSize(0, 0)
  local sx = empty:getScale()
  check_eq(sx, 0)
  local m = mtx(empty:getProjMtx())
  check(m[1] ~= m[1] or math.abs(m[1]) == math.huge, "no number for a zero width")
end)

test("bad input changes nothing; setScale and setSize check their numbers even with argument checking off", function()
  local log = graph.openLog()
  game:setScale("wide", 1)
  game:setSize(1, nil)
  game:setOffset(1)
  KAMOLogMgr.setTypeCheckLuaParams(false)
  game:setScale(2, {})
  game:setSize({}, 3)
  KAMOLogMgr.setTypeCheckLuaParams(true)
  local text = log.take()
  local _, mismatches = text:gsub("Param type mismatch", "")
  check_eq(mismatches, 5, text)
  local sx = game:getScale()
  check_eq(sx, 1, "scale unchanged")
  local x0, y0, x1, y1 = game:getRect()
  check(x1 == 1024 and y1 == 768, "size unchanged")
  check_near(select(1, worldToWnd(game, 0, 0)), 0, 1e-3, "offset unchanged")
  log.close()
end)

test("camera defaults and focal length", function()
  check_eq(camera:getFieldOfView(), 60)
  check_eq(camera:getNearPlane(), 1)
  check_eq(camera:getFarPlane(), 10000)
  check_near(camera:getFocalLength(100), 50 * math.sqrt(3), 1e-3)
  camera:setFieldOfView(90)
  camera:setNearPlane(5)
  camera:setFarPlane(50)
  check(camera:getFieldOfView() == 90 and camera:getNearPlane() == 5 and camera:getFarPlane() == 50)
  camera:setFieldOfView()
  camera:setNearPlane()
  camera:setFarPlane()
  check(camera:getFieldOfView() == 60 and camera:getNearPlane() == 1 and camera:getFarPlane() == 10000, "defaults")
end)

test("perspective and orthographic projections for 1024 by 768, scale unset", function()
  local cot30 = math.sqrt(3)
  local perspective = { cot30, 0, 0, 0, 0, cot30 * 4 / 3, 0, 0, 0, 0, -10001 / 9999, -1, 0, 0, -20000 / 9999, 0 }
  checkMtx("perspective", mtx(camera:getProjMtx(view)), perspective, 1e-4)
  local scaledView = V.new()
  scaledView:setSize(1024, 768)
  local p = mtx(camera:getProjMtx(scaledView))
  check_near(p[1], cot30 * 1024, 0.1, "scaled x")
  check_near(p[6], cot30 * 4 / 3 * 768, 0.1, "scaled y")
  camera:setOrtho()
  local ortho = { 2 / 1024, 0, 0, 0, 0, 2 / 768, 0, 0, 0, 0, -2 / 9999, 0, 0, 0, -10001 / 9999, 1 }
  checkMtx("orthographic", mtx(camera:getProjMtx(view)), ortho)
  camera:setOrtho(false)
  checkMtx("perspective again", mtx(camera:getProjMtx(view)), perspective, 1e-4)
  view:setOffset(0.5, 0.25)
  p = mtx(camera:getProjMtx(view))
  local nx, ny = apply(p, 0, 0, -10)
  check_near(nx, 0.5, 1e-4, "the offset shifts the projected point (x)")
  check_near(ny, 0.25, 1e-4, "the offset shifts the projected point (y)")
  view:setOffset(0, 0)
end)

test("equal planes and a zero field of view give infinities or NaNs, never a crash", function()
  local odd = C.new()
  odd:setNearPlane(5)
  odd:setFarPlane(5)
  odd:setOrtho(true)
  local q = mtx(odd:getProjMtx(view))
  check(q[11] ~= q[11] or math.abs(q[11]) == math.huge, "equal planes")
  odd:setFieldOfView(0)
  odd:setOrtho(false)
  q = mtx(odd:getProjMtx(view))
  check(q[1] ~= q[1] or math.abs(q[1]) == math.huge, "no field of view")
end)

test("view and billboard matrices of a camera turned 90 degrees and moved", function()
  local eye = C.new()
  eye:setRot(0, 0, 90)
  eye:setLoc(10, 20, 30)
  eye:forceUpdate()
  local rotation = { 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }
  checkMtx("billboard", mtx(eye:getBillboardMtx()), rotation)
  local v = mtx(eye:getViewMtx())
  local inverse = { 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0 }
  for i = 1, 12 do check_near(v[i], inverse[i], E, "view linear part " .. i) end
  local ex, ey, ez = apply(v, 10, 20, 30)
  check(math.abs(ex) < E and math.abs(ey) < E and math.abs(ez) < E, "the camera's place is the view's origin")
  ex, ey = apply(v, 10, 21, 30)
  check_near(ex, 1, E, "world up is the camera's x")
end)

test("the 2D camera is orthographic, near 1 and far -1, without the 3D methods", function()
  local flat = KAMOCamera2D.new()
  check_eq(flat:getClassName(), "KAMOCamera2D")
  check_eq(flat:getNearPlane(), 1)
  check_eq(flat:getFarPlane(), -1)
  flat:setFarPlane(20)
  flat:setFarPlane()
  check_eq(flat:getFarPlane(), -1)
  flat:setNearPlane()
  check_eq(flat:getNearPlane(), 1)
  for _, name in ipairs({ "setOrtho", "setFieldOfView", "getFieldOfView", "getFocalLength" }) do
    check_eq(flat[name], nil, name)
  end
  local flatProj = mtx(C.getInterfaceTable().getProjMtx(flat, game))
  check_near(flatProj[1], 2 / 1024, E, "orthographic")
  flat:setLoc(100, 50)
  flat:setRot(90)
  check_eq(select("#", flat:getRot()), 1)
  flat:forceUpdate()
  local ex, ey = apply(mtx(flat:getViewMtx()), 100, 51, 0)
  check_near(ex, 1, E, "2D view")
  check_near(ey, 0, E, "2D view")
end)
