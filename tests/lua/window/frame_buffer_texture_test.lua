-- Frame-buffer textures: rendered by the buffer table before the window,
-- then drawn in the window like any texture; every render-buffer format
-- combination either completes or is refused with a logged message.
local decks = require "support.decks"
local F = KAMOFrameBufferTexture
decks.open("frame-buffer textures")

-- A layer drawing a quad of colour (r, g, b) over the rect, in the pixels
-- of a size x size frame buffer (y down).
local function rect(size, x0, y0, x1, y1, r, g, b)
  local view = KAMOViewport.new()
  view:setSize(0, 0, size, size)
  view:setScale(size, -size)
  view:setOffset(-1, 1)
  local prop = decks.rect(x0, y0, x1, y1, nil, nil, { r, g, b, 1 })
  local layer = decks.layer(view, prop)
  prop:forceUpdate()
  return layer
end

-- Renders one frame with the targets in the buffer table and the texture
-- drawn over the window's left 32 x 32 pixels, then the other props;
-- the window's frame.
local function frame(targets, texture, ...)
  KAMORenderMgr.setBufferTable(targets)
  local image = decks.frame(decks.rect(0, 0, 32, 32, texture), ...)
  KAMORenderMgr.setBufferTable(nil)
  return image
end

test("a picture rendered into the texture shows in the window the same frame", function()
  local target = F.new()
  target:init(16, 16)
  target:setFilter(F.GL_NEAREST, F.GL_NEAREST)
  target:setClearColor(0, 0, 1, 1)
  -- Red over the buffer's top half (y down in the buffer being rendered).
  target:setRenderTable({ rect(16, 0, 0, 16, 8, 1, 0, 0) })
  local image = frame({ target }, target)
  check_eq(target:getPerformanceDrawCount(), 1)
  check_eq(table.concat({ target:getSize() }, "x"), "16x16")
  -- GL keeps the texture's rows bottom first: drawn with image row 0 at the
  -- top, the rendered picture shows upside down.
  check_eq(decks.colors(image, { { 8, 4 }, { 8, 28 }, { 40, 8 } }), "blue red black")

  -- Init again on a ready texture: new objects at the next render.
  target:init(8, 8)
  target:setRenderTable({ rect(8, 0, 0, 8, 8, 0, 1, 0) })
  image = frame({ target }, target)
  check_eq(table.concat({ target:getSize() }, "x"), "8x8")
  check_eq(decks.colors(image, { { 8, 4 }, { 8, 28 } }), "green green")

  -- Made by its first bind while the window renders (it is in no buffer
  -- table): what the window draws afterwards still lands in the window.
  local fresh = F.new()
  fresh:init(8, 8)
  image = frame(nil, fresh, decks.rect(40, 8, 56, 24, nil, nil, { 1, 0, 0, 1 }))
  check_eq(decks.color(image, 48, 16), "red")
  check_eq(table.concat({ fresh:getSize() }, "x"), "8x8")
end)

test("every render-buffer combination completes or is refused with a message", function()
  local colours = { 0, F.GL_RGBA4, F.GL_RGB5_A1, F.GL_RGBA8 }
  local completed, refused = {}, {}
  for _, colour in ipairs(colours) do
    for _, depth in ipairs({ 0, F.GL_DEPTH_COMPONENT16 }) do
      for _, stencil in ipairs({ 0, F.GL_STENCIL_INDEX8 }) do
        local name = string.format("%d/%d/%d", colour, depth, stencil)
        local target = F.new()
        target:setClearColor(0, 1, 0, 1)
        local image
        local log = decks.logged(function()
          target:init(8, 8, colour, depth, stencil)
          image = frame({ target }, target)
        end)
        local color = decks.color(image, 8, 8)
        if color == "green" then
          completed[#completed + 1] = name
          check(not log:find("cannot be completed", 1, true), name .. ": " .. log)
        else
          refused[#refused + 1] = name
          -- Nothing to render into at all is no fault of the device's.
          if colour ~= 0 or depth ~= 0 or stencil ~= 0 then
            check(log:find("cannot be completed on this device", 1, true), name .. ": " .. log)
          end
          check_eq(color, "black", name .. ": drawn without a picture")
        end
      end
    end
  end
  check_eq(#completed + #refused, 16)
  -- Mesa completes every combination that asks for a render buffer.
  check_eq(table.concat(refused, " "), "0/0/0", "no render buffer at all creates nothing")
end)

test("bad input changes nothing and is logged", function()
  local target = F.new()
  local cases = {
    { function() target:init(8, 8, 77) end, "77 is not a colour render-buffer format" },
    { function() target:init(8, 8, F.GL_RGBA8, F.GL_RGBA8) end, "79 is not a depth render-buffer format" },
    { function() target:init(8, 8, F.GL_RGBA8, 0, 5) end, "5 is not a stencil render-buffer format" },
    { function() target:init("8", 8) end, "Param type mismatch" },
    { function() F.getInterfaceTable().init(KAMOAction.new(), 8, 8) end, "Bad cast" },
  }
  for i, case in ipairs(cases) do
    check(decks.logged(case[1]):find(case[2], 1, true), i)
    check_eq(table.concat({ target:getSize() }, "x"), "0x0", i)
  end
  -- Never initialised: rendering draws nothing, drawing it shows no picture.
  local image = frame({ target }, target)
  check_eq(target:getPerformanceDrawCount(), 0)
  check_eq(decks.color(image, 8, 8), "black")
  -- Zero sizes never complete.
  target:init(0, 0)
  check_eq(decks.color(frame({ target }, target), 8, 8), "black")
end)

KAMOTestSim.pushQuit()
