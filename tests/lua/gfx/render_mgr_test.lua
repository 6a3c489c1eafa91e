-- The render manager and frame buffers before any window exists: the
-- functions keep what they are given and a render draws nothing.
local M = KAMORenderMgr

test("the buffer table keeps any value", function()
  check_eq(M.getPerformanceDrawCount(), 0)
  check_eq(M.getBufferTable(), nil)
  M.setBufferTable(5)
  check_eq(M.getBufferTable(), 5, "any value is kept")
  M.setBufferTable(nil)
  check_eq(M.getBufferTable(), nil)
end)

test("without a context a render does nothing at all", function()
  local window = KAMOGfxDevice.getFrameBuffer()
  window:setRenderTable({ KAMOTestRenderable.new() })
  KAMOTestRenderable.takeRenderLog()
  KAMOTestSim.render()
  check_eq(#KAMOTestRenderable.takeRenderLog(), 0, "no GL call")
  check_eq(window:getPerformanceDrawCount(), 0, "no frame counted")
  window:setRenderTable(nil)
end)

test("a frame buffer keeps its render table and takes clear values", function()
  local fb = KAMOFrameBuffer.new()
  check_eq(fb:getClassName(), "KAMOFrameBuffer")
  check_eq(fb:getRenderTable(), nil)
  local t = {}
  fb:setRenderTable(t)
  check(fb:getRenderTable() == t)
  fb:setRenderTable()
  check_eq(fb:getRenderTable(), nil, "no value empties it")
  -- Clearable views take a colour object, numbers or nothing.
  fb:setClearColor(KAMOColor.new())
  fb:setClearColor(1, 0, 0)
  fb:setClearColor()
  fb:setClearDepth(true)
  fb:setClearDepth()
  KAMOGfxDevice.setClearColor(0, 0, 0, 1)
end)
