-- The graphics device as scripts see it: the view size and its resize event,
-- the class functions before any window exists, and vertex formats.
local D = KAMOGfxDevice
local S = KAMOTestSim
local V = KAMOVertexFormat

local function viewSize() return table.concat({ D.getViewSize() }, "x") end

test("before any window there is no context, and the pen calls take defaults", function()
  check_eq(D.EVENT_RESIZE, 0)
  check_eq(D.getClassName(), "KAMOGfxDevice")
  check_eq(D.isProgrammable(), false)
  check_eq(D.getMaxTextureUnits(), 0)
  D.setPenColor(0.5, "not a number") -- non-numbers take the defaults
  D.setPenWidth(2)
  D.setPointSize(3)
end)

test("a new view size fires one resize event with the size", function()
  local sizes = {}
  D.setListener(D.EVENT_RESIZE, function(width, height) sizes[#sizes + 1] = width .. "x" .. height end)
  check(D.getListener(D.EVENT_RESIZE) ~= nil, "the listener is kept")
  check(D:getListener(D.EVENT_RESIZE) ~= nil, "self may come first")
  S.setViewSize(800, 600)
  S.setViewSize(800, 600)
  check_eq(table.concat(sizes, ","), "800x600", "one event for one new size")
  check_eq(viewSize(), "800x600")
  check_eq(table.concat({ S.getViewSize() }, "x"), "800x600")
  S.setViewSize(1024, 768)
  check_eq(table.concat(sizes, ","), "800x600,1024x768")
  S.setViewSize(-5, 10) -- a negative side is no side
  check_eq(viewSize(), "0x10")

  -- openWindow gives the device its size before the window exists, quietly.
  S.recordWindowCalls()
  KAMOSim.openWindow("sized", 320, 200)
  check_eq(viewSize(), "320x200")
  check_eq(#sizes, 3, "the size set ahead of the window is no resize")
  S.clearWindowCallbacks()
  D.setListener(D.EVENT_RESIZE, nil)
  check_eq(D.getListener(D.EVENT_RESIZE), nil)
end)

test("vertex formats name the attribute types and default the declarations", function()
  check_eq(V.GL_BYTE, 159)
  check_eq(V.GL_FLOAT, 161)
  check_eq(V.GL_SHORT, 163)
  check_eq(V.GL_UNSIGNED_BYTE, 164)
  check_eq(V.GL_UNSIGNED_SHORT, 166)
  local format = V.new()
  check_eq(format:getClassName(), "KAMOVertexFormat")
  format:declareCoord(1, V.GL_FLOAT, 3)
  format:declareColor(2, V.GL_UNSIGNED_BYTE)
  format:declareUV(3, V.GL_FLOAT, 2)
  format:declareNormal(4, V.GL_FLOAT)
  format:declareAttribute(5, V.GL_SHORT, 2, true)
  format:declareColor() -- every argument defaulted
  format:declareUV(1, "float", {}) -- non-numbers too
  local said = logged(function()
    check_eq(select("#", format.declareCoord(KAMOAction.new(), 1, V.GL_FLOAT, 2)), 0, "another class is refused")
  end)
  check(said:find("Bad cast at position 1: unexpected 'KAMOAction'", 1, true), said)
end)
