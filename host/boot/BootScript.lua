-- The engine's start-up script: runs once per context, after the modules have
-- registered their classes and before the game's modules. It gives the game a
-- two-dimensional layer over the engine's three-dimensional classes, a few
-- conveniences and aliases. A block whose classes are still to come runs
-- only when they exist.

-- Adds the 2D transform methods to an interface; each forwards to the base
-- interface with the third dimension filled in.
local function add2DTransformInterface(interface, super)
  function interface:addLoc(xDelta, yDelta) super.addLoc(self, xDelta, yDelta, 0) end
  function interface:addPiv(xDelta, yDelta) super.addPiv(self, xDelta, yDelta, 0) end
  function interface:addRot(rDelta) super.addRot(self, 0, 0, rDelta) end
  function interface:addScl(xSclDelta, ySclDelta) super.addScl(self, xSclDelta, ySclDelta, 0) end
  function interface:getLoc()
    local x, y = super.getLoc(self)
    return x, y
  end
  function interface:getPiv()
    local x, y = super.getPiv(self)
    return x, y
  end
  function interface:getRot()
    local _, _, r = super.getRot(self)
    return r
  end
  function interface:getScl()
    local x, y = super.getScl(self)
    return x, y
  end
  function interface:modelToWorld(x, y)
    local wx, wy = super.modelToWorld(self, x, y, 0)
    return wx, wy
  end
  function interface:move(xDelta, yDelta, rDelta, xSclDelta, ySclDelta, length, mode)
    return super.move(self, xDelta, yDelta, 0, 0, 0, rDelta, xSclDelta, ySclDelta, 0, length, mode)
  end
  function interface:moveLoc(xDelta, yDelta, length, mode)
    return super.moveLoc(self, xDelta, yDelta, 0, length, mode)
  end
  function interface:movePiv(xDelta, yDelta, length, mode)
    return super.movePiv(self, xDelta, yDelta, 0, length, mode)
  end
  function interface:moveRot(rDelta, length, mode) return super.moveRot(self, 0, 0, rDelta, length, mode) end
  function interface:moveScl(xSclDelta, ySclDelta, length, mode)
    return super.moveScl(self, xSclDelta, ySclDelta, 0, length, mode)
  end
  function interface:seek(xGoal, yGoal, rGoal, xSclGoal, ySclGoal, length, mode)
    return super.seek(self, xGoal, yGoal, 0, 0, 0, rGoal, xSclGoal, ySclGoal, 1, length, mode)
  end
  function interface:seekLoc(xGoal, yGoal, length, mode) return super.seekLoc(self, xGoal, yGoal, 0, length, mode) end
  function interface:seekPiv(xGoal, yGoal, length, mode) return super.seekPiv(self, xGoal, yGoal, 0, length, mode) end
  function interface:seekRot(rGoal, length, mode) return super.seekRot(self, 0, 0, rGoal, length, mode) end
  function interface:seekScl(xSclGoal, ySclGoal, length, mode)
    return super.seekScl(self, xSclGoal, ySclGoal, 1, length, mode)
  end
  function interface:setLoc(x, y) super.setLoc(self, x, y, 0) end
  function interface:setPiv(x, y) super.setPiv(self, x, y, 0) end
  function interface:setRot(rot) super.setRot(self, 0, 0, rot) end
  function interface:setScl(x, y) super.setScl(self, x, y, 1) end
  function interface:worldToModel(x, y)
    local mx, my = super.worldToModel(self, x, y, 0)
    return mx, my
  end
end

KAMOThread = KAMOCoroutine
KAMOLayerBridge2D = KAMOLayerBridge

KAMOCamera.extend("KAMOCamera2D", function(interface, class, superInterface, superClass)
  add2DTransformInterface(interface, superInterface)
  interface.getFieldOfView = nil
  interface.getFocalLength = nil
  interface.setFieldOfView = nil
  interface.setOrtho = nil
  function interface:setFarPlane(far) superInterface.setFarPlane(self, far or -1) end
  function interface:setNearPlane(near) superInterface.setNearPlane(self, near or 1) end
  -- The derived class's own new makes the object with the base new and gives
  -- it this interface; calling the base new alone would leave the 3D methods.
  local newCamera = class.new
  function class.new()
    local camera = newCamera()
    superInterface.setOrtho(camera, true)
    superInterface.setNearPlane(camera, 1)
    superInterface.setFarPlane(camera, -1)
    return camera
  end
end)

if KAMOFreeTypeFontReader and KAMOFont then
  KAMOFont.extend("KAMOFont", function(interface, class, superInterface, superClass)
    function interface:loadFromTTF(filename, charcodes, points, dpi)
      self:load(filename)
      self:preloadGlyphs(charcodes, points, dpi)
    end
    local newFont = class.new  -- the base new, with this interface
    function class.new()
      local font = newFont()
      superInterface.setCache(font, KAMOGlyphCache.new())
      superInterface.setReader(font, KAMOFreeTypeFontReader.new())
      return font
    end
  end)
end

if KAMOLayer then
  KAMOLayer.extend("KAMOLayer2D", function(interface, class, superInterface, superClass)
    add2DTransformInterface(interface, superInterface)
    interface.setPartitionCull2D = nil
    function interface:setSortScale(x, y, priority) superInterface.setSortScale(self, x, y, 0, priority) end
    function interface:wndToWorld(x, y)
      local wx, wy = superInterface.wndToWorld(self, x, y, 0)
      return wx, wy
    end
    function interface:worldToWnd(x, y)
      local wx, wy = superInterface.worldToWnd(self, x, y, 0)
      return wx, wy
    end
    class.SORT_Z_ASCENDING = nil
    class.SORT_Z_DESCENDING = nil
  end)
end

if KAMOProp then
  KAMOProp.extend("KAMOProp2D", function(interface, class, superInterface, superClass)
    add2DTransformInterface(interface, superInterface)
    function interface:setFrame(xMin, yMin, xMax, yMax) superInterface.setBounds(self, xMin, yMin, 0, xMax, yMax, 0) end
    function interface:getRect()
      print(self)
      local xMin, yMin, _, xMax, yMax = superInterface.getBounds(self)
      return xMin, yMin, xMax, yMax
    end
  end)
end

if KAMORenderMgr and KAMOGfxDevice then
  KAMORenderMgr.extend("KAMORenderMgr", function(class, superClass)
    local function frameBuffer() return KAMOGfxDevice.getFrameBuffer() end
    function class.setRenderTable(t) frameBuffer():setRenderTable(t) end
    function class.getRenderTable() return frameBuffer():getRenderTable() end
    function class.affirmRenderTable()
      local t = class.getRenderTable()
      if not t then
        t = {}
        class.setRenderTable(t)
      end
      return t
    end
    function class.clearRenderStack() class.setRenderTable(nil) end
    function class.pushRenderPass(pass) table.insert(class.affirmRenderTable(), pass) end
    function class.popRenderPass() table.remove(class.affirmRenderTable()) end
    function class.removeRenderPass(pass)
      local t = class.affirmRenderTable()
      for i = 1, #t do
        if t[i] == pass then
          table.remove(t, i)
          return
        end
      end
    end
    function class.grabNextFrame() return frameBuffer():grabNextFrame() end
  end)
end

if KAMOSim then
  KAMOSim.extend("KAMOSim", function(class, superClass)
    function class.clearRenderStack() KAMORenderMgr.clearRenderStack() end
    function class.popRenderPass() KAMORenderMgr.popRenderPass() end
    function class.pushRenderPass(pass) KAMORenderMgr.pushRenderPass(pass) end
    function class.removeRenderPass(pass) KAMORenderMgr.removeRenderPass(pass) end
  end)
end

if KAMOTextBox and KAMOTextStyle then
  KAMOTextBox.extend("KAMOTextBox", function(interface, class, superInterface, superClass)
    function interface:affirmStyle()
      local style = self:getStyle()
      if not style then
        style = KAMOTextStyle.new()
        self:setStyle(style)
      end
      return style
    end
    function interface:setFont(font) self:affirmStyle():setFont(font) end
    function interface:setTextSize(points, dpi) self:affirmStyle():setSize(points, dpi) end
  end)
end

KAMOTransform.extend("KAMOTransform2D", function(interface, class, superInterface, superClass)
  add2DTransformInterface(interface, superInterface)
end)

if KAMOGfxDevice then
  KAMOGfxDevice.extend("KAMOGfxDevice", function(class, superClass)
    function class.setClearColor(r, g, b, a) KAMOGfxDevice.getFrameBuffer():setClearColor(r, g, b, a) end
  end)
end

if KAMOSim and KAMOSim.forceGC then
  KAMOSim.forceGarbageCollection = KAMOSim.forceGC
end
