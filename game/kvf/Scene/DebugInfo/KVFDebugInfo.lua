-- The debug overlay: the debug switch and the frame rate in the top-left
-- corner, drawn only while debugging is on.
KVFDebugInfo = {}

function KVFDebugInfo:new()
  local layout = KVFLayout:new()
  local super_init = layout.init
  layout.layer = nil
  layout.textBox = nil

  function layout:init(id, priority, cfg)
    super_init(self, id .. "_Debug", priority, cfg)
    self:setType("<KVFDebugInfo>")
    self.layer = KVFSceneLayer.new()
    self.layer:init(self.id .. "_layer")
    self:addLayer(self.layer, nil, true, true, false)
    self.textBox = KVFFactory:createTextBox("textBox", "", nil, 16, 72, KAMOTextBox.LEFT_JUSTIFY,
      KAMOTextBox.LEFT_JUSTIFY, 180, 100)
    self.textBox:setLoc(90, 50)
    self.layer:insertChild(self.textBox)
  end

  function layout:getText()
    return "Debug: " .. (KVFEnvironment.isDebugEnabled and "ON" or "OFF") .. "\nFPS: " ..
      math.floor(KAMOSim.getPerformance()) .. "\n"
  end

  function layout:update() self.textBox:setString(self:getText()) end

  return layout
end
