-- Under a real window: the host detects the GL context for the device and
-- gives it the view size; a new size fires EVENT_RESIZE once.
local D = KAMOGfxDevice
local sizes = {}
D.setListener(D.EVENT_RESIZE, function(width, height) sizes[#sizes + 1] = width .. "x" .. height end)

KAMOSim.openWindow("resize", 320, 240)
check_eq(table.concat({ D.getViewSize() }, "x"), "320x240")
check_eq(#sizes, 0, "the size the window opened with is no resize")
check_eq(D.isProgrammable(), true)
check(D.getMaxTextureUnits() >= 8, "texture units read from the context")

KAMOSim.enterFullscreenMode()
check_eq(table.concat(sizes, ","), "1024x768", "full screen takes the display's size, once")
KAMOSim.exitFullscreenMode() -- back to 1024 by 768: the same size again
check_eq(#sizes, 1)
KAMOTestSim.pushQuit()
