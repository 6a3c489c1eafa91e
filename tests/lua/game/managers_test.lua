-- The audio, particle and animation managers: volumes and fades of recorded
-- tracks, looping and missing sounds, particle systems and animations built
-- from every generated configuration.
local game = dofile("support/game.lua")
local clock = dofile("support/simclock.lua")

---------------------------------------------------------------------------
-- Audio, with stand-ins for the engine's sounds: they record what is asked.

local function fakeSound(id)
  local sound = { id = id, plays = 0, stops = 0, volume = 1, seeks = {} }
  function sound:setVolume(v) self.volume = v end
  function sound:seekVolume(v, time) self.seeks[#self.seeks + 1] = { v, time } end
  function sound:setLooping(b) self.looping = b end
  function sound:setPosition() self.rewound = true end
  function sound:play() self.plays = self.plays + 1 end
  function sound:stop() self.stops = self.stops + 1 end
  return sound
end

local function freshAudio()
  KVFAudio.isInitialised = true
  KVFAudio.playedSoundEffects, KVFAudio.playedMusicTracks = {}, {}
  KVFAudio.changingMcVolume, KVFAudio.pieceMusicGain = false, 1
  KVFAudio.playerMusicVolume, KVFAudio.effectsVolume = 0.5, 0.5
  KVFAssets.assets.sounds, KVFAssets.assets.music = {}, {}
end

local function lastSeek(sound) return sound.seeks[#sound.seeks] end

local function printed(fn)
  local lines = {}
  local realPrint = print
  print = function(...) lines[#lines + 1] = table.concat({ ... }, " ") end
  local ok, err = pcall(fn)
  print = realPrint
  if not ok then error(err, 2) end
  return table.concat(lines, "\n")
end

test("turning the music down fades every track, ignores a second call, and reverts", function()
  freshAudio()
  local a, b = fakeSound("a"), fakeSound("b")
  KVFAssets.assets.music = { a = a, b = b }
  KVFAudio:setMusicVolume(0.8)
  KVFAudio:playMusicTrack("a", 1, 0, true)
  KVFAudio:playMusicTrack("b", 0.5, 0, true)
  local steps = math.ceil(0.4 / clock.STEP) + 2

  KVFAudio:turnDownMusicVolume(0.5, 0.3)
  check_near(KVFAudio:getMusicVolume(), 0.8, 1e-9, "the player's setting stays")
  check_near(lastSeek(a)[1], 0.4, 1e-9, "a track of volume 1")
  check_near(lastSeek(b)[1], 0.2, 1e-9, "a track of volume 0.5")
  check_eq(lastSeek(a)[2], 0.3)
  local seeks = #a.seeks
  KVFAudio:turnDownMusicVolume(0.5, 0.3)
  check_eq(#a.seeks, seeks, "a second turn-down during the fade is ignored")

  for _ = 1, steps do clock.frame(1) end
  KVFAudio:revertMusicVolume(0.3)
  check_near(KVFAudio:getMusicVolume(), 0.8, 1e-9)
  check_near(lastSeek(a)[1], 0.8, 1e-9)
  check_near(lastSeek(b)[1], 0.4, 1e-9)
  for _ = 1, steps do clock.frame(1) end
  check_eq(KVFAudio.changingMcVolume, false)
end)

test("sounds: a looping sound starts once, a one-shot each time, a missing one is reported", function()
  freshAudio()
  local loop, shot = fakeSound("loop"), fakeSound("shot")
  KVFAssets.assets.sounds = { loop = loop, shot = shot }
  KVFAudio:playSound("loop", true)
  KVFAudio:playSound("loop", true)
  KVFAudio:playSound("shot")
  KVFAudio:playSound("shot")
  check_eq(loop.plays, 1, "looping")
  check_eq(shot.plays, 2, "one-shot")
  check(KVFAudio.playedSoundEffects.loop ~= nil and KVFAudio.playedSoundEffects.shot == nil, "only loops are recorded")
  KVFAudio:setEffectsVolume(0.8)
  check_near(loop.volume, 0.4, 1e-9, "a recorded loop plays at half the effects volume")
  KVFAudio:stopSound("loop")
  check_eq(loop.stops, 1)

  local said = printed(function()
    KVFAudio:playSound("nowhere")
    KVFAudio:playMusicTrack("nothing")
  end)
  check_eq(said, "KVF ERROR: Sound loading failed! - id: nowhere\nKVF ERROR: Sound loading failed! - id: nothing")
  check_eq(next(KVFAudio.playedMusicTracks), nil)

  -- Without an audio output nothing is attempted.
  KVFAudio.isInitialised = false
  check_eq(printed(function() KVFAudio:playSound("nowhere") end), "")
  KVFAudio:playSound("shot")
  check_eq(shot.plays, 2)
end)

test("a track stopped with a fade and stopped again is stopped once", function()
  freshAudio()
  local track = fakeSound("t")
  KVFAssets.assets.music = { t = track }
  KVFAudio:playMusicTrack("t", 1, 0, true)
  KVFAudio:stopMusicTrack("t", 0.25, true)
  KVFAudio:stopMusicTrack("t", 0.25, true)
  check_eq(lastSeek(track)[1], 0)
  for _ = 1, math.ceil(0.35 / clock.STEP) + 2 do clock.frame(1) end
  check_eq(track.stops, 1)
  check_eq(KVFAudio.playedMusicTracks.t, nil)
  check_eq(KVFAssets.assets.music.t, nil, "released")
end)

---------------------------------------------------------------------------
-- Particles and animations from the generated configurations.

KVFAssets:loadParticleScripts()
KVFAssets:loadAnimations()

local function loadImage(id, plain)
  KVFAssets.assets.images[id] = KVFFactory:createImage(KVFAssets:getResourcePath("images", id), not plain, plain)
end

local function sortedIDs(t)
  local ids = {}
  for id in pairs(t) do ids[#ids + 1] = id end
  table.sort(ids)
  return ids
end

local function hostLayer()
  local layer = KVFSceneLayer.new()
  layer:init("host", 1)
  return layer
end

test("particle states are chained in order, the last back to the first only when there are several", function()
  for _, id in ipairs(sortedIDs(KVFAssets.maps.RES.images)) do
    if id:match("^PFX_PTX__") then loadImage(id, true) end
  end
  local anyID = sortedIDs(KVFAssets.assets.pScripts)[1]
  local base = KVFAssets.assets.pScripts[anyID]
  local interface = KAMOParticleState.getInterfaceTable()
  local realNew = KAMOParticleState.new
  for _, count in ipairs({ 1, 2, 3 }) do
    local cfg = tableDeepCopy(base)
    cfg.states = {}
    for n = 1, count do cfg.states[n] = tableDeepCopy(base.states[1]) end
    KVFAssets.assets.pScripts.chain_fixture = cfg
    local made, links = {}, {}
    KAMOParticleState.new = function()
      local state = realNew()
      made[#made + 1] = state
      state.setNext = function(self, other)
        links[#links + 1] = self.number .. ">" .. other.number
        interface.setNext(self, other)
      end
      state.number = #made
      return state
    end
    local ok, err = pcall(KVFParticles.createSystem, KVFParticles, "chain_fixture", hostLayer(), 0, 0)
    KAMOParticleState.new = realNew
    check(ok, err)
    local want = ({ "", "1>2 2>1", "1>2 2>3 3>1" })[count]
    check_eq(table.concat(links, " "), want, count .. " state(s)")
  end
  KVFAssets.assets.pScripts.chain_fixture = nil
end)

test("every generated particle configuration makes a system that emits", function()
  local layer = hostLayer()
  for _, id in ipairs(sortedIDs(KVFAssets.assets.pScripts)) do
    local systemID = KVFParticles:createSystem(id, layer, 300, 300)
    check(systemID == id .. "__" .. (KVFParticles.nextSystemNo - 1), id)
    KVFParticles:startSystem(systemID)
    local cfg = KVFAssets.assets.pScripts[id]
    if cfg.emitterType == "distance" then KVFParticles:moveTo(systemID, 600, 500, 0.5) end
    for _ = 1, 48 do clock.frame(1) end
    check(KAMOTestSim.particleRegisters(KVFParticles:getSystem(systemID), 1) ~= nil, id .. " emits")
    KVFParticles:destroySystem(systemID)
    check_eq(KVFParticles:getSystem(systemID), nil)
  end
  check_eq(layer:childrenCount(), 0, "destroyed systems leave their layer")
end)

test("tween keys ease in for a positive ease and out for a negative one, weighted by its size", function()
  local cases = { { 50, KAMOEaseType.EASE_IN, 0.5 }, { -30, KAMOEaseType.EASE_OUT, 0.3 },
    { 100, KAMOEaseType.EASE_IN, 1 }, { 0, KAMOEaseType.LINEAR, 1 } }
  for _, case in ipairs(cases) do
    local ease, weight = KVFAnimations.tweenEase(case[1])
    check_eq(ease, case[2], "ease " .. case[1])
    check_near(weight, case[3], 1e-9, "weight " .. case[1])
  end
end)

-- Whether the maps play an animation as a flipbook, by resource id.
local function flipbookIDs()
  local flipbooks = {}
  for _, code in ipairs({ "ZAZ", "L01", "L02", "L03", "L04", "L05", "L06", "L07" }) do
    local map = KVFAssets.maps[code]
    for sceneID, scene in pairs(map.scenes) do
      for actorID, actor in pairs(scene.actors or {}) do
        for _, rec in ipairs(type(actor.images) == "table" and actor.images or {}) do
          if rec.flipbook == true or rec.animation == "flipbook" then
            flipbooks[KVFAssets:getResourceID(map.type, map.locationID, sceneID, actorID, rec.id)] = true
          end
        end
      end
    end
  end
  return flipbooks
end

test("every generated animation plays, flipbooks by frame and tweens by transform", function()
  local flipbooks = flipbookIDs()
  local layer = hostLayer()
  local counted = 0
  for _, id in ipairs(sortedIDs(KVFAssets.assets.anims)) do
    loadImage(id)
    local flipbook = flipbooks[id] == true
    if flipbook then counted = counted + 1 end
    local animID = KVFAnimations:createAnimation(id, layer, true, flipbook, 400, 300)
    local player = KVFAnimations.animations[animID]
    local prop = player.props[1]
    local function state()
      return prop:getAttr(KAMOProp2D.ATTR_INDEX) .. " " .. string.format("%.2f %.2f", prop:getLoc())
    end
    local first = state()
    local ended = false
    KVFAnimations:playAnimation(animID, false, layer, function() ended = true end)
    local seen = {}
    for _ = 1, math.ceil(player:getLength() / clock.STEP) + 4 do
      clock.frame(1)
      seen[state()] = true
    end
    seen[first] = nil
    check(next(seen) ~= nil, id .. " moves")
    check(ended, id .. " ends and calls back")
    KVFAnimations:removeAnimation(animID)
  end
  check_eq(counted, 10, "the ten flipbooks")
  check_eq(layer:childrenCount(), 0, "removed animations leave their layer")
end)
