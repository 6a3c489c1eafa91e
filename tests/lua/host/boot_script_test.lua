-- The start-up script's definitions, for the classes that exist so far.
check(KAMOThread == KAMOCoroutine, "KAMOThread aliases KAMOCoroutine")
check(KAMOLayerBridge2D == KAMOLayerBridge)
if KAMOSim then
  if KAMOSim.forceGC then check(KAMOSim.forceGarbageCollection == KAMOSim.forceGC) end
  check(type(KAMOSim.pushRenderPass) == "function")
end
if KAMOCamera then
  local camera = KAMOCamera2D.new()
  check_eq(camera.setOrtho, nil)
  check_eq(camera.getFieldOfView, nil)
end
if KAMOLayer then
  check_eq(KAMOLayer2D.SORT_Z_ASCENDING, nil)
  check(KAMOLayer.SORT_Z_ASCENDING ~= nil)
end
if KAMOProp then
  local prop = KAMOProp2D.new()
  prop:setLoc(10, 20)
  local x, y, z = KAMOProp.getInterfaceTable().getLoc(prop)
  check(x == 10 and y == 20 and z == 0)
end
