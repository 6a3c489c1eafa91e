-- After start-up: the engine's classes are globals, each named after itself;
-- classes whose instances only the engine makes refuse new.
local factories = {
  "KAMOBox2DArbiter", "KAMOBox2DBody", "KAMOBox2DDistanceJoint", "KAMOBox2DFixture", "KAMOBox2DFrictionJoint",
  "KAMOBox2DGearJoint", "KAMOBox2DMouseJoint", "KAMOBox2DPrismaticJoint", "KAMOBox2DPulleyJoint",
  "KAMOBox2DRopeJoint", "KAMOBox2DRevoluteJoint", "KAMOBox2DWeldJoint", "KAMOBox2DWheelJoint", "KAMOBox2DWorld",
  "KAMOAction", "KAMOAnim", "KAMOAnimCurve", "KAMOAnimCurveQuat", "KAMOAnimCurveVec", "KAMOBitmapFontReader",
  "KAMOButtonSensor", "KAMOCamera", "KAMOCameraAnchor2D", "KAMOCameraFitter2D", "KAMOColor", "KAMOCompassSensor",
  "KAMOCoroutine", "KAMODataBuffer",
  "KAMODataBufferStream", "KAMODataIOTask", "KAMODeckRemapper", "KAMODeserializer", "KAMOEaseDriver",
  "KAMOBoundsDeck", "KAMOFileStream", "KAMOFont", "KAMOFrameBuffer", "KAMOFrameBufferTexture",
  "KAMOFreeTypeFontReader", "KAMOGfxQuad2D", "KAMOGfxQuadDeck2D", "KAMOGfxQuadListDeck2D", "KAMOGlyphCache",
  "KAMOGrid", "KAMOGridDeck2D", "KAMOGridFancy", "KAMOGridPathGraph", "KAMOGridSpace", "KAMOHashWriter", "KAMOImage",
  "KAMOImageTexture", "KAMOIndexBuffer", "KAMOInputDevice", "KAMOJoystickSensor", "KAMOKeyboardSensor", "KAMOLayer",
  "KAMOLayerBridge", "KAMOLocationSensor", "KAMOMemStream", "KAMOMesh", "KAMOMotionSensor", "KAMOMultiTexture",
  "KAMOParser", "KAMOParticleCallbackPlugin", "KAMOParticleDistanceEmitter", "KAMOParticleForce",
  "KAMOParticlePexPlugin", "KAMOParticleScript", "KAMOParticleState", "KAMOParticleSystem", "KAMOParticleTimedEmitter", "KAMOPartition", "KAMOPathFinder", "KAMOPathTerrainDeck",
  "KAMOPointerSensor", "KAMOProp", "KAMOScissorRect", "KAMOScriptDeck", "KAMOScriptNode", "KAMOSerializer",
  "KAMOShader", "KAMOStaticGlyphCache", "KAMOStreamReader", "KAMOStreamWriter", "KAMOStretchPatch2D",
  "KAMOSurfaceDeck2D", "KAMOTaskQueue", "KAMOTaskThread", "KAMOTextBox", "KAMOTextBundle", "KAMOTextStyle",
  "KAMOTexture", "KAMOThrumSampleBuffer", "KAMOThrumSound", "KAMOTileDeck2D", "KAMOTimer", "KAMOTouchSensor",
  "KAMOTransform", "KAMOVecPathGraph", "KAMOVertexBuffer", "KAMOVertexFormat", "KAMOViewport", "KAMOWheelSensor",
  -- Classes the start-up script derives.
  "KAMOCamera2D", "KAMOLayer2D", "KAMOProp2D", "KAMOTransform2D",
}
local singletons = {
  "KAMOActionMgr", "KAMODebugLines", "KAMODraw", "KAMOEaseType", "KAMOEnvironment", "KAMOFileSystem", "KAMOGfxDevice",
  "KAMOInputMgr", "KAMOJsonParser", "KAMOLogMgr", "KAMOLuaRuntime", "KAMOMath", "KAMORenderMgr", "KAMOShaderMgr",
  "KAMOSim", "KAMOThrumSystem", "KAMOXmlParser",
}
-- Aliases the start-up script makes.
local aliases = { KAMOThread = "KAMOCoroutine", KAMOLayerBridge2D = "KAMOLayerBridge" }
local engineOnly = {
  "KAMOBox2DArbiter", "KAMODataIOTask", "KAMOInputDevice", "KAMOButtonSensor", "KAMOCompassSensor",
  "KAMOJoystickSensor", "KAMOKeyboardSensor",
  "KAMOLocationSensor", "KAMOMotionSensor", "KAMOPointerSensor", "KAMOTouchSensor", "KAMOWheelSensor",
}

local expected = {}
for _, name in ipairs(factories) do expected[name] = true end
for _, name in ipairs(singletons) do expected[name] = true end

test("the aliases name the same classes", function()
  for alias, name in pairs(aliases) do check(_G[alias] == _G[name], alias) end
end)

test("every engine class is a global named after itself, and no other", function()
  local present = {}
  for name in pairs(_G) do
    if type(name) == "string" and name:match("^KAMO") and not name:match("^KAMOTest") and not aliases[name] then
      check(expected[name], "unexpected global class " .. name)
      present[name] = true
    end
  end
  for name in pairs(expected) do
    check(present[name], "missing global class " .. name)
    check_eq(_G[name].getClassName(), name)
  end
end)

test("factory classes have new and extend; singletons have no new", function()
  for _, name in ipairs(factories) do
    check(type(_G[name].new) == "function" and type(_G[name].extend) == "function", name)
  end
  for _, name in ipairs(singletons) do check_eq(rawget(getmetatable(_G[name]) or _G[name], "new"), nil, name) end
end)

test("classes whose instances only the engine makes refuse new", function()
  local logName = os.tmpname()
  KAMOLogMgr.openFile(logName)
  for _, name in ipairs(engineOnly) do check_eq(select("#", _G[name].new()), 0, name) end
  KAMOLogMgr.closeFile()
  local f = assert(io.open(logName, "r"))
  local text = f:read("*a")
  f:close()
  os.remove(logName)
  local _, refusals = text:gsub("Method 'new' is unsupported%.", "")
  check_eq(refusals, #engineOnly)
  check(KAMOAction.new():getClassName() == "KAMOAction", "other factories create instances")
end)
