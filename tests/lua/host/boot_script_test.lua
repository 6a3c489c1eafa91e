-- The start-up script's definitions, for the classes that exist so far.
check(KAMOThread == KAMOCoroutine, "KAMOThread aliases KAMOCoroutine")
check(KAMOLayerBridge2D == KAMOLayerBridge)
if KAMOSim then
  if KAMOSim.forceGC then check(KAMOSim.forceGarbageCollection == KAMOSim.forceGC) end
  check(type(KAMOSim.pushRenderPass) == "function")
end

-- The 2D transform: x and y (and one rotation) with the third dimension filled in.
local base = KAMOTransform.getInterfaceTable()
local t = KAMOTransform2D.new()
check_eq(t:getClassName(), "KAMOTransform2D")
t:setLoc(10, 20)
local x, y, z = base.getLoc(t)
check(x == 10 and y == 20 and z == 0, "setLoc fills in z = 0")
base.setRot(t, 5, 6, 7)
check_eq(select("#", t:getRot()), 1)
check_eq(t:getRot(), 7, "getRot is the rotation about z")
base.setScl(t, 1, 2, 3)
t:setScl(4, 5)
x, y, z = base.getScl(t)
check(x == 4 and y == 5 and z == 1, "setScl fills in z = 1")
t:seekScl(2, 2)
check_eq(select(3, base.getScl(t)), 1, "seekScl's third goal is 1")
t:setPiv(1, 1)
x, y = t:modelToWorld(1, 1)
check(x and y and select("#", t:modelToWorld(1, 1)) == 2, "two coordinates back")

-- The 2D camera: orthographic, near plane 1 and far plane -1; no 3D methods.
local camera = KAMOCamera2D.new()
check_eq(camera:getClassName(), "KAMOCamera2D")
for _, name in ipairs({ "setOrtho", "getFieldOfView", "setFieldOfView", "getFocalLength" }) do
  check_eq(camera[name], nil, name)
end
check_eq(camera:getNearPlane(), 1)
check_eq(camera:getFarPlane(), -1)
camera:setFarPlane(100)
camera:setFarPlane()
check_eq(camera:getFarPlane(), -1, "setFarPlane() sets -1")
camera:setNearPlane(false)
check_eq(camera:getNearPlane(), 1, "setNearPlane(false) sets 1")
local viewport = KAMOViewport.new()
viewport:setSize(1024, 768)
local m = { camera:getProjMtx(viewport) }
check(m[12] == 0 and m[16] == 1, "orthographic")
camera:setLoc(3, 4)
check_eq(select(3, base.getLoc(camera)), 0)

-- The 2D layer: no z sort, no 3D culling switch, x and y in and out.
check_eq(KAMOLayer2D.SORT_Z_ASCENDING, nil)
check_eq(KAMOLayer2D.SORT_Z_DESCENDING, nil)
check_eq(KAMOLayer.SORT_Z_ASCENDING, 6, "the base class keeps them")
check_eq(KAMOLayer2D.SORT_Y_DESCENDING, 0x80000005)
local layer = KAMOLayer2D.new()
check_eq(layer:getClassName(), "KAMOLayer2D")
check_eq(layer.setPartitionCull2D, nil)
layer:setSortScale(1, 2, 4)
local sx, sy, sp = layer:getSortScale()
check(sx == 1 and sy == 2 and sp == 4, "setSortScale(x, y, priority)")
local layerViewport = KAMOViewport.new()
layerViewport:setSize(1024, 768)
layerViewport:setScale(1024, 768)
layer:setViewport(layerViewport)
check_eq(select("#", layer:wndToWorld(0, 0)), 2)
local wx, wy = layer:wndToWorld(0, 0)
check(wx == -512 and wy == 384, "top left of the window")
check_eq(select("#", layer:worldToWnd(-512, 384)), 2)
check_eq(layer:worldToWnd(-512, 384), 0)
layer:setLoc(3, 4)
check_eq(select(3, KAMOLayer.getInterfaceTable().getLoc(layer)), 0)
-- The 2D prop: the 2D transform, frames as bounds with z = 0, and getRect,
-- which prints the prop before it answers.
local propBase = KAMOProp.getInterfaceTable()
local prop = KAMOProp2D.new()
check_eq(prop:getClassName(), "KAMOProp2D")
prop:setLoc(10, 20)
local px, py, pz = propBase.getLoc(prop)
check(px == 10 and py == 20 and pz == 0, "setLoc fills in z = 0")
propBase.setRot(prop, 1, 2, 30)
check_eq(select("#", prop:getRot()), 1)
check_eq(prop:getRot(), 30, "getRot is the rotation about z")
prop:setFrame(-4, -3, 5, 6)
check_eq(table.concat({ propBase.getBounds(prop) }, ","), "-4,-3,0,5,6,0", "setFrame sets bounds with z = 0")
local printed = {}
local savedPrint = print
print = function(...) printed[#printed + 1] = select("#", ...) == 1 and (...) end
local rect = { prop:getRect() }
print = savedPrint
check(printed[1] == prop, "getRect prints the prop")
check_eq(table.concat(rect, ","), "-4,-3,5,6")
prop:setFrame(1, 2, 3)
check_eq(select("#", propBase.getBounds(prop)), 0, "a frame of three numbers clears the bounds; without a deck there are none")

-- Every new font comes with a dynamic glyph cache and a FreeType reader, so
-- loadFromTTF renders its glyphs at once.
local font = KAMOFont.new()
check(type(font.loadFromTTF) == "function")
font:loadFromTTF("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Ab", 16)
check_eq(font:getDefaultSize(), 16)
local image = font:getImage()
check(image, "glyphs were drawn into the font's cache")
check_eq(image:getSize(), 1024)

-- Text boxes: the default style is made on first use and edited in place.
local box = KAMOTextBox.new()
check_eq(box:getStyle(), nil)
local style = box:affirmStyle()
check(style and box:getStyle() == style and box:affirmStyle() == style, "affirmStyle makes the default style once")
box:setFont(font)
check(style:getFont() == font, "setFont sets the default style's font")
box:setTextSize(12, 144)
check_eq(style:getSize(), 24, "setTextSize(points, dpi) sets points * dpi / 72")
box:setTextSize(10)
check_eq(style:getSize(), 10, "at 72 dpi by default")
