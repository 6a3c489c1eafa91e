-- The music box in the belly: its panel set in, a coin in the slot, and
-- the melody gives up the letter.
KVFZoom__music_box = {}

local SPOT_STEP = { aquaHST = 0, coinHST = 1, letterHST = 2 }
-- The spots in a fixed order: their draw priorities and the order they take
-- the pointer are the same in every run.
local SPOTS = { "aquaHST", "coinHST", "letterHST" }
local LETTER_CLIP = { x = 669, y = 374, w = 162, h = 68 }

function KVFZoom__music_box:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_open, super_hide, super_destroy = zoom.init, zoom.open, zoom.hide, zoom.destroy
  zoom.successSound = false
  zoom.musicReduction = 1

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__music_box>")
    self:createAnimation("anim_box", true)
    self:createAnimation("anim_coin", false)
    local letterAnim = self:createAnimation("anim_letter", false)
    local clip = KAMOScissorRect.new()
    clip:setRect(0, 0, LETTER_CLIP.w, LETTER_CLIP.h)
    clip:setLoc(LETTER_CLIP.x, LETTER_CLIP.y, 0)
    KVFAnimations:setMaskOnAnimation(letterAnim, clip)
    self:createItem("mosaic")
    self:createItem("slotGlow")
    for _, spot in ipairs(SPOTS) do self:createItem(spot) end
  end

  function zoom:open() super_open(self, 0.6) end

  function zoom:hide()
    if not self.isOpened then return end
    self:stopBlinking()
    super_hide(self, 0.6)
  end

  function zoom:armStep(step)
    self:showOnly(step == 0 and "mosaic" or nil, step == 1 and "slotGlow" or nil)
    if step == 1 then self:startBlinking() end
    if step == 2 then self:showAnim("anim_letter") end
    for _, spot in ipairs(SPOTS) do self:arm(self.items[spot], self.onSpotClick) end
  end

  -- The slot's glow brightens and dims every 0.8 s.
  function zoom:startBlinking()
    self:stopBlinking()
    local glow, up = self.items.slotGlow, false
    self.blink = kvfTimer(0.8, true, function()
      up = not up
      glow:doAction({ alpha = up and 1 or 0 }, 0.7)
    end)
    self.blink:start()
  end

  function zoom:stopBlinking()
    if self.blink then self.blink:stop() end
    self.blink = nil
  end

  local ACTIONS = { [0] = "usePanel", "useCoin", "takeLetter" }

  function zoom:onSpotClick(event)
    if SPOT_STEP[event.target.name] ~= self.savePhase then return KVFAudio:playSound("GLB_GLB__wrongItem") end
    self[ACTIONS[self.savePhase]](self)
  end

  function zoom:usePanel()
    self:checkItem("CPN_INV__music box panel", function()
      self:commitStep(1)
      KVFMessages:sendMessage("FGD_hide_item", self, { id = "cover" }, true)
      KVFAudio:playSound("GLB_CKG__kettle")
      self.items.mosaic:doAction({ alpha = 0 }, 1, 0, "SOFT_SMOOTH", true, function() self:setStep(1) end)
    end)
  end

  function zoom:useCoin()
    self:checkItem("CPN_INV__pouch", function()
      self:commitStep(2)
      self:stopBlinking()
      self.items.slotGlow:doAction({ alpha = 0 }, 0.3)
      self:showAnim("anim_coin")
      self:playAnim("anim_coin")
      KVFAudio:playSound("GLB_MNG__coin")
      self:performWithDelay(1, function()
        KVFAudio:playSound("GLB_ZOM__melody")
        self:playAnim("anim_box", true)
        self:performWithDelay(6, function()
          KVFAudio:playSound("GLB_MNG__stitch")
          self:showAnim("anim_letter")
          self:playAnim("anim_letter", false, function()
            KVFAnimations:stopAnimation(self.anims.anim_box)
            self:setStep(2)
          end)
        end)
      end)
    end)
  end

  function zoom:takeLetter()
    self:lockClick()
    self:complete()
    self:disarmAll()
    self:hideAnim("anim_letter", 1)
    KVFAudio:playSound("GLB_ZOM__success")
    self:performWithDelay(2, self.onGameCompleted)
  end

  function zoom:destroy(releaseImages)
    self:stopBlinking()
    super_destroy(self, releaseImages)
  end

  return zoom
end
