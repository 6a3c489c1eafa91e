-- Immediate drawing from a script deck's draw callback: the
-- primitives land where asked in the game's viewport, primitives of any
-- length draw whole without overrunning the vertex buffer, and the debug
-- line styles refuse what they cannot hold.
local decks = dofile("support/decks.lua")
local D = KAMODraw
decks.open("immediate drawing")

-- The whole window as a y-up square from -1 to 1: drawing in clip space.
local clip = KAMOViewport.new()
clip:setSize(0, 0, decks.W, decks.H)
clip:setScale(2, 2)

-- One frame of fn drawing in red through a script deck, in the game's view
-- (or in clip space when viewport is false), and what was logged meanwhile.
local function draw(fn, viewport)
  local deck = KAMOScriptDeck.new()
  deck:setRect(-decks.W, -decks.H, decks.W, decks.H) -- bounds the layer finds it by
  deck:setDrawCallback(fn)
  local prop = decks.item(deck, 1)
  prop:setColor(1, 0, 0, 1)
  local frame
  local logged = decks.logged(function() frame = decks.frame(decks.layer(viewport == false and clip or nil, prop)) end)
  return frame, logged
end

-- "x" for each point drawn (any colour), "-" for each left black.
local function marks(frame, points)
  local out = {}
  for i, p in ipairs(points) do out[i] = decks.color(frame, p[1], p[2]) == "black" and "-" or "x" end
  return table.concat(out)
end

-- Whether any of the rows y0..y1 is drawn at column x or a neighbour (lines
-- may land on either side of a pixel edge).
local function column(frame, x, y0, y1)
  for y = y0, y1 do
    for dx = -1, 1 do
      local c = x + dx
      if c >= 0 and c < decks.W and decks.color(frame, c, y) ~= "black" then return "x" end
    end
  end
  return "-"
end

test("filled shapes land where asked, in the pen colour", function()
  local cases = {
    { function() D.fillRect(8, 8, 24, 24) end, { { 16, 16 }, { 30, 16 }, { 16, 30 } }, "x--" },
    { function() D.fillCircle(32, 24, 16) end, { { 32, 24 }, { 32, 12 }, { 52, 24 }, { 32, 4 } }, "xx--" },
    { function() D.fillEllipse(32, 24, 30, 8) end, { { 32, 24 }, { 10, 24 }, { 32, 12 } }, "xx-" },
    { function() D.fillFan(8, 8, 40, 8, 40, 40) end, { { 30, 12 }, { 12, 30 } }, "x-" },
    { function() D.fillFan({ 8, 8, 40, 8, 40, 40, 99 }) end, { { 30, 12 }, { 12, 30 } }, "x-" },
  }
  for i, case in ipairs(cases) do
    local frame = draw(case[1])
    check_eq(marks(frame, case[2]), case[3], "case " .. i)
    check_eq(decks.color(frame, case[2][1][1], case[2][1][2]), "red", "case " .. i)
  end
end)

test("outlines, lines and rays", function()
  local frame = draw(function() D.drawRect(8, 8, 24, 24) end)
  check_eq(column(frame, 16, 7, 9) .. marks(frame, { { 16, 16 } }), "x-", "an outline, hollow")
  frame = draw(function() D.drawCircle(32, 24, 16) end)
  check_eq(column(frame, 32, 7, 9) .. column(frame, 32, 39, 41) .. marks(frame, { { 32, 24 } }), "xx-")
  frame = draw(function() D.drawLine(0, 20.5, 64, 20.5, 99) end)
  check_eq(column(frame, 2, 19, 21) .. column(frame, 60, 19, 21) .. marks(frame, { { 30, 30 } }), "xx-")
  -- No viewport: view and projection are the identity, the window spans -1..1.
  frame = draw(function() D.drawRay(0, 0, 1, 0) end, false)
  check_eq(column(frame, 1, 22, 25) .. column(frame, 62, 22, 25), "xx", "a horizontal ray crosses the view")
  frame = draw(function() D.drawRay(0, 2, 1, 0) end, false)
  check_eq(column(frame, 32, 0, 47), "-", "a ray outside the view draws nothing")
  frame = draw(function() D.drawRay(0, 0, 0, 0) end, false)
  check_eq(column(frame, 32, 0, 47), "-", "no direction, no ray")
  frame = draw(function() D.drawBoxOutline(8, 8, 0, 24, 24, 0) end)
  check_eq(column(frame, 16, 7, 9) .. marks(frame, { { 16, 16 } }), "x-")
  check_eq(select("#", D.drawText("any")), 0)
end)

test("primitives of any length draw whole, in pieces the vertex buffer holds", function()
  local function noOverrun(logged) return not logged:find("does not fit", 1, true) end
  local frame, logged = draw(function() D.fillCircle(32, 24, 16, 5000) end)
  check_eq(marks(frame, { { 32, 24 }, { 20, 24 }, { 44, 24 }, { 32, 12 }, { 52, 24 } }), "xxxx-")
  check(noOverrun(logged), logged)
  frame, logged = draw(function() D.drawCircle(32, 24, 16, 5000) end)
  check_eq(column(frame, 32, 7, 9) .. column(frame, 32, 39, 41) .. column(frame, 16, 23, 25)
    .. column(frame, 48, 23, 25) .. marks(frame, { { 32, 24 } }), "xxxx-", "the loop closes")
  check(noOverrun(logged), logged)
  local strip = {}
  for i = 0, 3999 do
    strip[#strip + 1] = i * 64 / 3999
    strip[#strip + 1] = 20.5
  end
  frame, logged = draw(function() D.drawLine(strip) end)
  check_eq(column(frame, 2, 19, 21) .. column(frame, 32, 19, 21) .. column(frame, 62, 19, 21), "xxx")
  check(noOverrun(logged), logged)
  frame, logged = draw(function() D.drawLine(unpack(strip, 1, 7000)) end)
  check_eq(column(frame, 2, 19, 21) .. column(frame, 50, 19, 21), "xx")
  check(noOverrun(logged), logged)
  local fan = { 32, 24 }
  for i = 0, 2999 do
    local a = i / 2999 * math.pi
    fan[#fan + 1] = 32 + math.cos(a) * 16
    fan[#fan + 1] = 24 + math.sin(a) * 16
  end
  frame, logged = draw(function() D.fillFan(fan) end)
  check_eq(marks(frame, { { 20, 30 }, { 44, 30 }, { 32, 36 }, { 32, 16 } }), "xxx-", "the fan keeps its centre")
  check(noOverrun(logged), logged)
  frame, logged = draw(function() D.drawPoints(strip) end)
  check(noOverrun(logged), logged)
end)

test("drawTexture shows the texture with v running from y0 to y1; nothing without one", function()
  local texture = decks.quadrantTexture()
  local frame = draw(function() D.drawTexture(0, 0, 32, 32, texture) end)
  check_eq(decks.colors(frame, { { 8, 8 }, { 24, 8 }, { 8, 24 }, { 24, 24 }, { 40, 8 } }), "red green blue white black",
    "upright in the game's viewport, not tinted by the pen")
  frame = draw(function()
    D.drawTexture(0, 0, 32, 32)
    D.fillRect(40, 8, 48, 16)
  end)
  check_eq(marks(frame, { { 8, 8 }, { 44, 12 } }), "-x")
end)

test("drawAnimCurve draws a curve's values over its length", function()
  local curve = KAMOAnimCurve.new()
  curve:reserveKeys(2)
  curve:setKey(1, 0, 10)
  curve:setKey(2, 64, 30)
  local frame, logged = draw(function() D.drawAnimCurve(curve, 5000) end)
  check_eq(column(frame, 1, 8, 12) .. column(frame, 62, 28, 32) .. marks(frame, { { 2, 30 } }), "xx-")
  check(not logged:find("does not fit", 1, true), logged)
  frame, logged = draw(function() D.drawAnimCurve(KAMOImage.new()) end)
  check(logged:find("Bad cast at position 1: unexpected 'KAMOImage'", 1, true), logged)
  frame = draw(function() D.drawAnimCurve(curve, 0) end)
  check_eq(column(frame, 32, 0, 47), "-", "resolution 0: a single point")
end)

test("debug line styles: ids outside the table and ids that are no number are refused", function()
  local L = KAMODebugLines
  check_eq(L.PARTITION_CELLS, 0)
  check_eq(L.TEXT_BOX_LAYOUT, 6)
  local logged = decks.logged(function()
    L.setStyle(L.PROP_WORLD_BOUNDS)
    L.setStyle(L.PARTITION_CELLS, 2, 1, 0, 0)
    L.showStyle(L.TEXT_BOX, false)
  end)
  check_eq(logged, "", "known styles take their settings silently")
  logged = decks.logged(function()
    L.setStyle(7, 1, 1, 1, 1, 1)
    L.showStyle(-1)
  end)
  check(logged:find("DEBUGLINES: no line style 7 (styles 0 to 6)", 1, true), logged)
  check(logged:find("DEBUGLINES: no line style -1 (styles 0 to 6)", 1, true), logged)
  logged = decks.logged(function() L.setStyle("x") end)
  check(logged:find("Param type mismatch", 1, true), logged)
end)

KAMOTestSim.pushQuit()
