-- The island comes back to life at the end of the game: the trails circle
-- inwards, the living picture fades in, the last close-up explodes and the
-- final cut-scene begins, which takes over the locks. From its start until
-- the cut-scene begins, the save keeps the resurrection still to come (and
-- the island stone), so a quit on the way plays it again; before its start
-- the mirror's close-up keeps it among its results still to run.
KVFResurrection = { isPending = false, isRunning = false }

-- The resurrection still to come, for the save.
function KVFResurrection:pendingOutcome()
  if not self.isPending then return nil end
  return { action = "resurrect" }
end

-- A new game: nothing is to come.
function KVFResurrection:reset()
  self.isPending, self.isRunning = false, false
end

function KVFResurrection:start(scene)
  if self.isRunning then return end
  if not KVFPetrification.isPetrificated then
    self:reset()
    return
  end
  self.isPending, self.isRunning = true, true
  local layouts = scene.layouts
  local layer = layouts.background.layer
  KVFPetrification.lock(self, true)
  local alive = KVFPetrification.picture("L07_S02_BGD__Background_s1")
  alive:setPriority(layouts.background:getBackground():getPriority() + 1)
  layer:insertChild(alive)
  performWithDelayTmp(self, 1.5, function()
    layouts.background:stopAudio(5)
    local systems = KVFPetrification.trailShow(layer, "L07_S02", "GLB_GLB__ressurect", 300, 0, 12, -2160)
    alive:doAction({ alpha = 1 }, 4, 1.2, "SOFT_EASE_OUT", true, function()
      layer:removeChild(alive)
      layouts.background:replaceBackground(alive)
      KVFPetrification.isPetrificated = false
      layouts.background:playAudio()
    end)
    performWithDelayTmp(self, 12.2, function()
      for _, id in ipairs(systems) do KVFParticles:destroySystem(id) end
      local exploder = KVFParticles:createSystem("L07_S02_ZOM2__exploder", layer, 325, 350)
      KVFParticles:startSystem(exploder)
      performWithDelayTmp(self, 6, function()
        -- The book keeps the ending from here on.
        self:reset()
        KVFMessages:sendMessage("show_CSC", self, { id = "final" }, true)
      end)
    end)
  end)
end
