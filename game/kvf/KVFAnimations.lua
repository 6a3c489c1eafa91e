-- Frame ("flipbook") and tween animations from the animation configurations
-- (tables loaded by KVFAssets; the texture has the animation's id). A player
-- is an engine KAMOAnim whose curves drive its props; animations are known
-- by string ids.
KVFAnimations = {
  id = "KVFAnimations",
  animations = {},
  nextAnimNo = 1,
  easeTypes = {
    EASE_IN = KAMOEaseType.EASE_IN,
    EASE_OUT = KAMOEaseType.EASE_OUT,
    FLAT = KAMOEaseType.FLAT,
    LINEAR = KAMOEaseType.LINEAR,
    SMOOTH = KAMOEaseType.SMOOTH,
    SOFT_EASE_IN = KAMOEaseType.SOFT_EASE_IN,
    SOFT_EASE_OUT = KAMOEaseType.SOFT_EASE_OUT,
    SOFT_SMOOTH = KAMOEaseType.SOFT_SMOOTH,
  },
  isInitialised = false,
  isDestroyed = false,
}
KVFAnimations.__index = KVFAnimations

local function answersNo() return false end

function KVFAnimations:init()
  self.isInitialised = true
end

-- The easing of a tween key: ease in for a positive ease, out for a
-- negative one, linear for none; the weight is its size over 100.
function KVFAnimations.tweenEase(ease)
  ease = ease or 0
  if ease > 0 then return KAMOEaseType.EASE_IN, ease / 100 end
  if ease < 0 then return KAMOEaseType.EASE_OUT, -ease / 100 end
  return KAMOEaseType.LINEAR, 1
end

local function curveOf(keys)
  local curve = KAMOAnimCurve.new()
  curve:reserveKeys(#keys)
  for i, key in ipairs(keys) do curve:setKey(i, key[1], key[2], key[3], key[4] or 1) end
  return curve
end

local function flipbookDeck(cfg, texture)
  local sd = cfg.spriteDeck
  local deck = KAMOGfxQuadListDeck2D.new()
  deck:setTexture(texture)
  deck:reserveUVQuads(#sd.uvRects)
  for i, uv in ipairs(sd.uvRects) do
    if uv.r then
      deck:setUVQuad(i, uv.x0, uv.y0, uv.x0, uv.y1, uv.x1, uv.y1, uv.x1, uv.y0)
    else
      deck:setUVRect(i, uv.x0, uv.y0, uv.x1, uv.y1)
    end
  end
  deck:reserveQuads(#sd.quads)
  for i, q in ipairs(sd.quads) do
    if q.v0 then
      deck:setQuad(i, q.v0.x, q.v0.y, q.v1.x, q.v1.y, q.v2.x, q.v2.y, q.v3.x, q.v3.y)
    else
      deck:setRect(i, q.x0, q.y0, q.x1, q.y1)
    end
  end
  deck:reservePairs(#sd.prims)
  for i, prim in ipairs(sd.prims) do deck:setPair(i, prim.uv, prim.q) end
  deck:reserveLists(#sd.sprites)
  for i, sprite in ipairs(sd.sprites) do deck:setList(i, sprite.base, sprite.size) end
  return deck
end

local function tweenDeck(cfg, texture)
  local deck = KAMOGfxQuadDeck2D.new()
  deck:setTexture(texture)
  deck:reserve(#cfg.brushDeck)
  for i, brush in ipairs(cfg.brushDeck) do
    deck:setUVRect(i, brush.u0, brush.v0, brush.u1, brush.v1)
    local w, h = brush.w / 2, brush.h / 2
    if brush.r then
      deck:setQuad(i, h, w, h, -w, -h, -w, -h, w)
    else
      deck:setRect(i, -w, -h, w, h)
    end
  end
  return deck
end

local function newProp(deck, root)
  local prop = KAMOProp2D.new()
  prop:setDeck(deck)
  prop:setAttrLink(KAMOProp2D.INHERIT_TRANSFORM, root, KAMOProp2D.TRANSFORM_TRAIT)
  prop.getVisible, prop.getMouseEnabled, prop.onMouseReleased = answersNo, answersNo, answersNo
  return prop
end

-- Flipbook: one prop whose index follows a curve of sprite indexes.
local function buildFlipbook(player, cfg, texture)
  local keys = {}
  for i, frame in ipairs(cfg.frames) do keys[i] = { frame.start / cfg.fps, frame.id, KAMOEaseType.FLAT } end
  local prop = newProp(flipbookDeck(cfg, texture), player.root)
  player.props = { prop }
  player:reserveLinks(1)
  player:setLink(1, curveOf(keys), prop, KAMOProp2D.ATTR_INDEX)
end

-- The ten attributes a tween layer drives, in link order.
local TWEEN_ATTRS = { KAMOProp2D.ATTR_INDEX, KAMOTransform2D.ATTR_X_LOC, KAMOTransform2D.ATTR_Y_LOC,
  KAMOTransform.ATTR_Z_ROT, KAMOTransform.ATTR_X_SCL, KAMOTransform.ATTR_Y_SCL, KAMOColor.ATTR_A_COL,
  KAMOColor.ATTR_R_COL, KAMOColor.ATTR_G_COL, KAMOColor.ATTR_B_COL }

-- Tween: one prop per timeline layer, ten curves each. A key with a brush
-- index of -1 or less only hides the layer (index 0 draws nothing).
local function buildTween(player, cfg, texture)
  local deck = tweenDeck(cfg, texture)
  local layers = cfg.timeline.layers
  player.props = {}
  player:reserveLinks(#layers * #TWEEN_ATTRS)
  for n, layer in ipairs(layers) do
    local keys = {}
    for i = 1, #TWEEN_ATTRS do keys[i] = {} end
    for _, frame in ipairs(layer.frames) do
      local t = frame.start / cfg.fps
      local index = frame.id
      if index <= -1 then
        table.insert(keys[1], { t, 0, KAMOEaseType.FLAT })
      else
        table.insert(keys[1], { t, index, KAMOEaseType.FLAT })
        local ease, weight = KVFAnimations.tweenEase(frame.ease)
        local tf = frame.transform or {}
        local alpha = (tf.alpha or 100) / 100
        local values = { tf.x or 0, tf.y or 0, tf.r or 0, tf.sx or 1, tf.sy or 1, alpha, alpha, alpha, alpha }
        for i, v in ipairs(values) do table.insert(keys[i + 1], { t, v, ease, weight }) end
      end
    end
    local prop = newProp(deck, player.root)
    player.props[n] = prop
    for i, attr in ipairs(TWEEN_ATTRS) do
      player:setLink((n - 1) * #TWEEN_ATTRS + i, curveOf(keys[i]), prop, attr)
    end
  end
end

-- The operations every player carries, each over all its props.
local function addPlayerOperations(player)
  function player:insertProps(layer, x, y)
    if x then self.root:setLoc(x, y) end
    for _, prop in ipairs(self.props) do layer:insertChild(prop) end
    self.hostLayer = layer
  end
  function player:removeProps()
    for _, prop in ipairs(self.props) do
      prop:setScissorRect(nil)
      if self.hostLayer then self.hostLayer:removeChild(prop) end
    end
  end
  function player:setPriority(p)
    for _, prop in ipairs(self.props) do prop:setPriority(p) end
  end
  function player:setBlendMode(b1, b2)
    for _, prop in ipairs(self.props) do prop:setBlendMode(b1, b2) end
  end
  function player:setMask(scissorRect)
    for _, prop in ipairs(self.props) do prop:setScissorRect(scissorRect) end
  end
  function player:setPropsVisible(b)
    for _, prop in ipairs(self.props) do prop:setVisible(b) end
    self.visible = b
  end
  function player:setPropsColor(r, g, b, a)
    for _, prop in ipairs(self.props) do prop:setColor(r, g, b, a) end
  end
end

-- Makes the animation of the configuration id in the layer, applied at its
-- start and paused; returns the animation's id.
function KVFAnimations:createAnimation(id, hostLayer, visible, flipbook, x, y)
  local cfg = KVFAssets:getAnimationCfg(id)
  local texture = KVFAssets:getImage(id)
  local animID = id .. "_" .. self.nextAnimNo
  self.nextAnimNo = self.nextAnimNo + 1
  if visible == nil then visible = true end

  local player = KAMOAnim.new()
  player.root = KAMOTransform2D.new()
  player.config = cfg
  addPlayerOperations(player)
  if flipbook then buildFlipbook(player, cfg, texture) else buildTween(player, cfg, texture) end
  player:apply(0)
  player:insertProps(hostLayer, x or 512, y or 384)
  player:setPropsVisible(visible)
  player:start()
  player:pause(true)
  player.paused = true
  self.animations[animID] = player
  return animID
end

function KVFAnimations:showAnimation(id, duration, easing)
  local player = self.animations[id]
  if not player then return end
  player:setPropsColor(0, 0, 0, 0)
  player:setPropsVisible(true)
  for _, prop in ipairs(player.props) do
    if duration and duration > 0 then
      prop:seekColor(1, 1, 1, 1, duration, self.easeTypes[easing or "SOFT_SMOOTH"])
    else
      prop:setColor(1, 1, 1, 1)
    end
  end
end

function KVFAnimations:hideAnimation(id, duration, easing, remove)
  local player = self.animations[id]
  if not player then return end
  local function finish()
    if remove then
      self:removeAnimation(id)
    else
      player:setPropsVisible(false)
    end
  end
  if duration and duration > 0 then
    for _, prop in ipairs(player.props) do
      prop:seekColor(0, 0, 0, 0, duration, self.easeTypes[easing or "SOFT_SMOOTH"])
    end
    performWithDelayTmp(self, duration + 0.1, finish)
  else
    player:setPropsColor(0, 0, 0, 0)
    player:setPropsVisible(false)
    finish()
  end
end

function KVFAnimations:playAnimation(id, loop, owner, callback, ...)
  local player = self.animations[id]
  if not player then return end
  player:setMode(loop and KAMOTimer.LOOP or KAMOTimer.NORMAL)
  if player:isBusy() and not player.paused then
    player:stop()
    player:clear()
  end
  player:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, nil)
  if not loop and owner and callback then
    local args = { n = select("#", ...), ... }
    player:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, function()
      kvfCall(callback, owner, unpack(args, 1, args.n))
    end)
  end
  if not player.visible then self:showAnimation(id) end
  if player.paused then
    player.paused = false
    player:pause(false)
  else
    player:start()
  end
end

function KVFAnimations:stopAnimation(id)
  local player = self.animations[id]
  if not player then return end
  player:stop()
  player.paused = false
end

function KVFAnimations:gotoEndAndStop(id)
  local player = self.animations[id]
  if not player then return end
  local length = player:getLength()
  player:stop()
  player:apply(length - 0.01, length)
  player:setMode(KAMOTimer.NORMAL)
end

function KVFAnimations:pauseAnimation(id)
  local player = self.animations[id]
  if not player then return end
  player:pause(true)
  player.paused = true
end

function KVFAnimations:resumeAnimation(id)
  local player = self.animations[id]
  if not player then return end
  player:pause(false)
  player.paused = false
end

function KVFAnimations:setAnimationPriority(id, priority)
  local player = self.animations[id]
  if player then player:setPriority(priority) end
end

function KVFAnimations:setAnimationBlendMode(id, b1, b2)
  local player = self.animations[id]
  if player then player:setBlendMode(b1, b2) end
end

function KVFAnimations:setMaskOnAnimation(id, scissorRect)
  local player = self.animations[id]
  if player then player:setMask(scissorRect) end
end

function KVFAnimations:removeAnimation(id)
  local player = self.animations[id]
  if not player then return end
  player:stop()
  player:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, nil)
  player:removeProps()
  self.animations[id] = nil
end

function KVFAnimations:removeAllAnimations()
  local ids = {}
  for id in pairs(self.animations) do ids[#ids + 1] = id end
  for _, id in ipairs(ids) do self:removeAnimation(id) end
end

function KVFAnimations:destroy()
  if self.isDestroyed then return end
  self.isDestroyed = true
  self:removeAllAnimations()
end
