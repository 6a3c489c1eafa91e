-- Rendering frames for real: the window's frame buffer clears, renders its
-- render table and hands its pixels to scripts (grabNextFrame), the render
-- manager renders the buffer table first and counts draw calls.
local S = KAMOTestSim
local R = KAMOTestRenderable
local W, H = 64, 48

KAMOSim.openWindow("render", W, H)
local window = KAMOGfxDevice.getFrameBuffer()
check_eq(window:getClassName(), "KAMOFrameBuffer")
check(KAMOGfxDevice.getFrameBuffer() == window, "the device keeps one window frame buffer")

local function quad(name, x0, y0, x1, y1, r, g, b)
  local q = R.new()
  q:setName(name)
  if x0 then
    q:setRect(x0, y0, x1, y1)
    q:setColor(r, g, b, 1)
  end
  return q
end

-- One frame, grabbed: the image upright (row 0 the top of the window).
local function grab(frameBuffer)
  local image, called = KAMOImage.new(), 0
  frameBuffer = frameBuffer or window
  frameBuffer:grabNextFrame(image, function() called = called + 1 end)
  S.render()
  check_eq(called, 1, "the grab callback runs once")
  return image
end

local function rgb(image, x, y)
  local r, g, b = image:getRGBA(x, y)
  return string.format("%d,%d,%d", math.floor(r * 255 + 0.5), math.floor(g * 255 + 0.5), math.floor(b * 255 + 0.5))
end

test("the window clears to black, then to the colour set in each form", function()
  local image = grab()
  check_eq(table.concat({ image:getSize() }, "x"), W .. "x" .. H)
  check_eq(rgb(image, 10, 10), "0,0,0")

  KAMOGfxDevice.setClearColor(1, 0, 0) -- the start-up script's form: the window's buffer
  check_eq(rgb(grab(), 5, 5), "255,0,0")
  window:setClearColor(0, 0, 1, 1)
  check_eq(rgb(grab(), 5, 5), "0,0,255")

  local color = KAMOColor.new()
  color:setColor(0, 1, 0, 1)
  color:forceUpdate()
  window:setClearColor(color)
  check_eq(rgb(grab(), 5, 5), "0,255,0")
  color:setColor(1, 1, 0, 1)
  color:forceUpdate()
  check_eq(rgb(grab(), 5, 5), "255,255,0", "the node is followed at each clear")

  -- Without an argument colour clearing is off: last frame's quad stays.
  window:setRenderTable({ quad("q", 0, 0, 8, 8, 1, 0, 1) })
  S.render()
  window:setRenderTable(nil)
  window:setClearColor()
  local kept = grab()
  check_eq(rgb(kept, 2, 2), "255,0,255", "nothing cleared")
  KAMOGfxDevice.setClearColor(0, 0, 0, 1)
  check_eq(rgb(grab(), 2, 2), "0,0,0")
end)

test("grabbed frames are upright and the grab image is held until the grab", function()
  window:setRenderTable({ quad("top left", 0, 0, 16, 8, 1, 0, 0) })
  local image = grab()
  check_eq(rgb(image, 2, 2), "255,0,0", "the quad is at the top")
  check_eq(rgb(image, 2, H - 3), "0,0,0")
  check_eq(rgb(image, 20, 2), "0,0,0")

  -- The script drops its image: the frame buffer still fills it.
  local weak = setmetatable({}, { __mode = "v" })
  local called = false
  do
    local dropped = KAMOImage.new()
    weak[1] = dropped
    window:grabNextFrame(dropped, function() called = true end)
  end
  collectgarbage("collect")
  collectgarbage("collect")
  check(weak[1] ~= nil, "held by the frame buffer")
  S.render()
  check(called)
  check_eq(table.concat({ weak[1]:getSize() }, "x"), W .. "x" .. H)

  -- A grab without a new image and without a callback: nothing to fill.
  window:grabNextFrame()
  S.render()
  window:setRenderTable(nil)
end)

test("a grab without an image fills the one given before, which is remembered, not held", function()
  local function size(image) return table.concat({ image:getSize() }, "x") end
  local image = KAMOImage.new()
  window:grabNextFrame(image)
  S.render()
  check_eq(size(image), W .. "x" .. H)
  image:init(1, 1, KAMOImage.COLOR_FMT_RGBA_8888)
  local called = 0
  for round = 1, 2 do
    window:grabNextFrame(nil, function() called = called + 1 end)
    S.render()
    check_eq(size(image), W .. "x" .. H, "round " .. round)
    image:init(1, 1, KAMOImage.COLOR_FMT_RGBA_8888)
  end
  check_eq(called, 2)

  local weak = setmetatable({ image }, { __mode = "v" })
  image = nil
  collectgarbage("collect")
  collectgarbage("collect")
  check(weak[1] == nil, "not held after its grab")
  window:grabNextFrame(nil, function() called = called + 1 end)
  S.render()
  check_eq(called, 3, "nothing to fill; the callback still runs")
end)

test("rows are flipped for any height", function()
  for _, h in ipairs({ 1, 2, 3 }) do
    S.setFrameBufferSize(window, W, h)
    window:setRenderTable({ quad("top row", 0, 0, W, 1, 1, 0, 0) })
    local image = grab()
    check_eq(table.concat({ image:getSize() }, "x"), W .. "x" .. h)
    check_eq(rgb(image, 0, 0), "255,0,0", "row 0 is the top, height " .. h)
    if h > 1 then check_eq(rgb(image, 0, h - 1), "0,0,0", "the bottom row, height " .. h) end
  end
  S.setFrameBufferSize(window, W, H)
  window:setRenderTable(nil)
end)

test("render tables are walked depth-first; holes end a table, foreign values are skipped", function()
  local a, b, c, d, e = quad("a"), quad("b"), quad("c"), quad("d"), quad("e")
  local cases = {
    { { a, { b, { c }, d }, e }, "a b c d e" },
    { { a, { b, nil, c }, d }, "a b d" },
    { { a, 5, b }, "a" },
    { { a, KAMOAction.new(), io.stdout, b }, "a b" },
    { { a, "text", b }, "a" },
    { {}, "" },
    { 5, "" },
  }
  for i, case in ipairs(cases) do
    window:setRenderTable(case[1])
    R.takeRenderLog()
    S.render()
    check_eq(table.concat(R.takeRenderLog(), " "), case[2], "case " .. i)
  end
  check(window:getRenderTable() == 5, "a value that is not a table stays set")

  -- A table holding itself, directly or through another, is walked once.
  local t = { a }
  local inner = { b, t }
  t[2], t[3], t[4] = t, inner, c
  window:setRenderTable(t)
  S.render()
  check_eq(table.concat(R.takeRenderLog(), " "), "a b c")
  check_eq(a:getRenderCount(), 6)
  window:setRenderTable(nil)
  S.render()
  check_eq(#R.takeRenderLog(), 0)
end)

test("the buffer table renders its frame buffers in order, then the window", function()
  local function buffer(name)
    local fb = KAMOFrameBuffer.new()
    fb:setRenderTable({ quad(name) })
    return fb
  end
  local A, B, C, D = buffer("A"), buffer("B"), buffer("C"), buffer("D")
  window:setRenderTable({ quad("window") })
  local M = KAMORenderMgr
  local cases = {
    { nil, "window" },
    { { A, { B, C }, D }, "A B C D window" },
    { { A, 5, B }, "A window" },
    { { A, quad("layer"), B }, "A B window" },
    { 7, "window" },
  }
  for i, case in ipairs(cases) do
    M.setBufferTable(case[1])
    R.takeRenderLog()
    S.render()
    check_eq(table.concat(R.takeRenderLog(), " "), case[2], "case " .. i)
  end
  check_eq(M.getBufferTable(), 7)
  local loop = { A }
  loop[2] = loop
  M.setBufferTable(loop)
  S.render()
  check_eq(table.concat(R.takeRenderLog(), " "), "A window")
  M.setBufferTable(nil)
  check_eq(M.getBufferTable(), nil)
  window:setRenderTable(nil)
end)

test("draw calls are counted per frame and per frame buffer", function()
  local M = KAMORenderMgr
  window:setRenderTable({ quad("w1", 0, 0, 8, 8, 1, 1, 1), quad("w2", 8, 8, 16, 16, 1, 1, 1) })
  S.render()
  check_eq(window:getPerformanceDrawCount(), 2)
  check_eq(M.getPerformanceDrawCount(), 2, "no buffer table: the window's calls alone")

  local off = KAMOFrameBuffer.new()
  S.setFrameBufferSize(off, 32, 32)
  off:setRenderTable({ quad("o", 0, 0, 4, 4, 1, 1, 1), { quad("o2", 4, 4, 8, 8, 1, 1, 1) }, quad("o3", 0, 8, 4, 12, 1, 1, 1) })
  M.setBufferTable({ off })
  S.render()
  check_eq(off:getPerformanceDrawCount(), 3)
  check_eq(window:getPerformanceDrawCount(), 2, "only its own calls")
  check_eq(M.getPerformanceDrawCount(), 5)
  M.setBufferTable(nil)
  window:setRenderTable(nil)
  S.render()
  check_eq(M.getPerformanceDrawCount(), 0)
end)

test("a resource's age counts the frames since it was last bound", function()
  local q = quad("aged", 0, 0, 4, 4, 1, 1, 1)
  check_eq(q:getShaderAge(), nil, "no shader before the first draw")
  window:setRenderTable({ q })
  S.render() -- bound during this frame
  window:setRenderTable(nil)
  check_eq(q:getShaderAge(), 1)
  for _ = 1, 4 do S.render() end
  check_eq(q:getShaderAge(), 5)
end)

test("wrong arguments change nothing", function()
  local t = {}
  window:setRenderTable(t)
  local action = KAMOAction.new()
  local called = false
  local said = logged(function()
    check_eq(select("#", window.setRenderTable(action, {})), 0)
    check_eq(select("#", window.getRenderTable(action)), 0)
    check(window:getRenderTable() == t)
    window:grabNextFrame(5, function() called = true end)
    window:grabNextFrame(KAMOImage.new(), 5)
    window:grabNextFrame(action, function() called = true end)
    window.grabNextFrame(action, KAMOImage.new(), function() called = true end)
    S.render()
    window.setClearColor(action, 1, 1, 1)
    window.setClearDepth(action, true)
  end)
  check(not called, "no grab was asked for")
  check_eq(select(2, said:gsub("\nBad cast at position", "")), 6, said)
  check_eq(select(2, said:gsub("\nParam type mismatch", "")), 2, said)
  check_eq(rgb(grab(), 1, 1), "0,0,0")
  window:setRenderTable(nil)
end)

test("the start-up script's render-stack functions keep the window's table", function()
  local M = KAMORenderMgr
  local a, b = quad("a"), quad("b")
  M.clearRenderStack()
  check_eq(M.getRenderTable(), nil)
  KAMOSim.pushRenderPass(a)
  local t = window:getRenderTable()
  check(type(t) == "table" and t[1] == a and #t == 1, "a new table holding the pass")
  KAMOSim.pushRenderPass(b)
  KAMOSim.pushRenderPass(a)
  KAMOSim.removeRenderPass(a)
  check(t[1] == b and t[2] == a and #t == 2, "only the first occurrence goes")
  KAMOSim.removeRenderPass(quad("absent"))
  check_eq(#t, 2)
  KAMOSim.popRenderPass()
  check(#t == 1 and t[1] == b)
  check(M.affirmRenderTable() == t)
  R.takeRenderLog()
  S.render()
  check_eq(table.concat(R.takeRenderLog(), " "), "b")
  KAMOSim.clearRenderStack()
  check_eq(window:getRenderTable(), nil)
  M.setRenderTable({ a })
  check(M.getRenderTable()[1] == a)
  local called = false
  M.grabNextFrame()
  S.render()
  M.clearRenderStack()
  check(not called)
end)

KAMOTestSim.pushQuit()
