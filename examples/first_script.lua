-- A window with one sprite and one line of text. From the project's folder:
--   build/bin/kamo examples/first_script.lua
KAMOSim.openWindow("first script", 640, 480)
local viewport = KAMOViewport.new()
viewport:setSize(640, 480)
viewport:setScale(640, -480) -- a unit is a pixel, y grows down, (0, 0) is the middle
local layer = KAMOLayer2D.new()
layer:setViewport(viewport)
KAMOSim.pushRenderPass(layer)

local deck = KAMOGfxQuad2D.new()
deck:setTexture("examples/sprite.png")
deck:setRect(-64, -64, 64, 64)
deck:setUVRect(0, 0, 1, 1) -- the picture's top row at the top, as y grows down
local sprite = KAMOProp2D.new()
sprite:setDeck(deck)
layer:insertProp(sprite)

local font = KAMOFont.new()
font:loadFromTTF("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "", 24)
local text = KAMOTextBox.new()
text:setFont(font)
text:setTextSize(24)
text:setRect(-300, 90, 300, 130)
text:setAlignment(KAMOTextBox.CENTER_JUSTIFY)
text:setString("Hello from the engine")
layer:insertProp(text)
