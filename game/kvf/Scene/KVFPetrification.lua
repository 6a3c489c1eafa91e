-- The first island turns to stone: a glowing picture of the scene fades in,
-- the backgrounds of the island's scenes become their stone pictures, two
-- trails circle each other, and the island's music changes to its second
-- track. It runs once per player; the save keeps the flag, and, while it is
-- asked for or under way, the outcome still to come.
KVFPetrification = { isPetrificated = false, isPending = false }

KVFPetrification.stoneScenes = { "L01_S01", "L01_S03", "L01_S04" }

-- Pointer, hotspots and panel locked for a story effect, or unlocked.
function KVFPetrification.lock(sender, locked)
  KVFMessages:sendMessage(locked and "HST_full_lock" or "HST_full_unlock", sender, nil, true)
  KVFMessages:sendMessage(locked and "CPN_lock_buttons" or "CPN_unlock_buttons", sender, nil, true)
  KVFDirector:enablePointerLock(locked)
  if locked then
    CPN:removeSparkleHint()
  else
    CPN:runSparkleHint()
  end
end

-- A full-screen picture of the scene at alpha 0.
function KVFPetrification.picture(imageID)
  local sprite = KVFSprite.new()
  sprite:init(string.match(imageID, "^(.-_BGD)__") .. "__Background", KVFAssets:getImage(imageID), 512, 384)
  sprite:setAlpha(0)
  return sprite
end

-- The two trails and the scene's glow at (325, 350); each trail's emitter
-- follows a pilot that turns by `turn` degrees over 12 s, the first starting
-- half a turn round. Returns the system ids and the pilots.
function KVFPetrification.trailShow(layer, sceneID, soundID, from, to, moveTime, turn)
  local ids, pilots = {}, {}
  for n, configID in ipairs({ "DIA_CSC__trail_good", "DIA_CSC__trail_evil", sceneID .. "_PFX__Gaya" }) do
    local y = n == 3 and 370 or 350
    local id = KVFParticles:createSystem(configID, layer, 325, y)
    ids[n] = id
    if n < 3 then
      local pilot = KAMOTransform.new()
      pilot:setLoc(325, 350, 0)
      pilot:setRot(0, 0, n == 1 and 180 or 0)
      local emitter = KVFParticles:getEmitter(id)
      emitter:setParent(pilot)
      emitter:setLoc(from, 0, 0)
      emitter:seekLoc(to, 0, 0, moveTime, KAMOEaseType.SOFT_SMOOTH)
      pilot:moveRot(0, 0, turn, 12, KAMOEaseType.SOFT_SMOOTH)
      pilots[n] = pilot
    end
    KVFParticles:startSystem(id)
    KVFAudio:playSound(soundID)
  end
  return ids, pilots
end

-- The stone still to come (asked for, or under way), for the save.
function KVFPetrification:pendingOutcome()
  if not self.isPending or self.isPetrificated then return nil end
  return { action = "petrificate" }
end

function KVFPetrification:start(scene)
  if self.isPetrificated then return end
  self.isPending = true
  local layouts = scene.layouts
  local layer = layouts.background.layer
  self.lock(self, true)
  local bg1 = self.picture("L01_S02_BGD__Background_s1")
  local bg2 = self.picture("L01_S02_BGD__Background_s2")
  layer:insertChild(bg1)
  bg1:setPriority(layouts.background:getBackground():getPriority() + 1)
  bg1:doAction({ alpha = 1 }, 1.5, 1, "SOFT_EASE_OUT", true, function()
    bg2:setAlpha(1)
    layouts.background:replaceBackground(bg2)
    for _, sceneID in ipairs(self.stoneScenes) do
      local other = KVFDirector.scenes[sceneID]
      if other then
        local stone = self.picture(sceneID .. "_BGD__Background_s2")
        stone:setAlpha(1)
        other.layouts.background:replaceBackground(stone)
      end
    end
    scene:hidePFX("kettle", true)
    performWithDelayTmp(self, 3, function() self:particleShow(scene) end)
    bg1:doAction({ alpha = 0 }, 5, 10, "SOFT_EASE_IN", true, function() self:finish(scene, bg1) end)
  end)
end

function KVFPetrification:particleShow(scene)
  local layouts = scene.layouts
  layouts.background:stopAudio(5)
  KVFMessages:sendMessage("FGD_hide_item", self, { id = "mirror", remove = true, time = 5 }, true)
  self.systems = self.trailShow(layouts.background.layer, "L01_S02", "GLB_GLB__petrificate", 0, 200, 8, 2160)
end

function KVFPetrification:finish(scene, bg1)
  for _, id in ipairs(self.systems or {}) do KVFParticles:destroySystem(id) end
  self.systems = nil
  local layouts = scene.layouts
  layouts.background.layer:removeChild(bg1)
  bg1:destroy(false)
  self.isPetrificated = true
  self.isPending = false
  layouts.background:playAudio()
  local scenes = KVFDirector.scenes
  if scenes.L01_S01 then scenes.L01_S01:hidePFX("smokiRprzezr", true) end
  scene:showPFX("klepsydra")
  local mensa = scenes.L01_S03
  if mensa then
    mensa.layouts.foreground:hideItem({ id = "mensa_result" })
    mensa.layouts.foreground:hideAnimation({ id = "anim_beam", time = 0, remove = true })
  end
  performWithDelayTmp(self, 1, function() self.lock(self, false) end)
end
