-- The player's music volume and the lowering an open piece (close-up,
-- mini-game, hidden-object game, cooking board) makes: a track on the null
-- sink plays at the setting times the lowering, while the setting alone
-- reaches the profile, the save and the options page, whatever is open
-- when the game saves or starts again.
local audio = dofile("support/audio.lua")
local game = dofile("support/game.lua")
local clock = dofile("support/simclock.lua")
audio.open()
game.useFixtureMaps()
game.useSaveFolder()
local A = KVFAssets

-- The manager as a start finds it, for a new start of the game.
local atStart = {}
for key, value in pairs(KVFAudio) do
  if type(value) ~= "function" and type(value) ~= "table" then atStart[key] = value end
end

KVFAudio:init()
check(KVFAudio.isInitialised, "the game's audio starts on the null sink")

-- A track of one level, looping, as the scenes' music is.
local LEVEL = 0.5
local track = KAMOThrumSound.new()
track:load(audio.constantBuffer(LEVEL, audio.RATE / 8))
A.assets.music = { track = track }

-- The pieces' lowerings as they open (the reduction each passes: 1 silences).
local CLOSE_UP, HIDDEN_OBJECTS, COOKING, MELODY = 0.7, 0.75, 0.8, 1
local FADE = 0.25

-- Long enough for a fade and the change after it to end.
local function settle()
  for _ = 1, math.ceil((FADE + 0.2) / clock.STEP) do clock.frame(1) end
end

local function lower(reduction)
  KVFAudio:turnDownMusicVolume(reduction, FADE)
  settle()
end

local function revert()
  KVFAudio:revertMusicVolume(FADE)
  settle()
end

-- What the sink hears of the track, as a volume.
local function heard()
  local left = audio.capture(function() end, 0.1)
  return audio.peak(left, #left - audio.RATE / 20, #left) / LEVEL
end

local function checkPlays(volume, what)
  check_near(track:getVolume(), volume, 1e-4, what .. ": the track's volume")
  check_near(heard(), volume, 0.01, what .. ": what the sink hears")
end

local function profile() return A.players.p[A.playerID] end

-- The profiles read again from the save file.
local function load()
  game.forgetProfiles()
  A:loadSavedGame(false)
end

-- A new start of the game over its save: the manager as at start, the
-- scene's music playing again, the profile loaded.
local function newStart()
  for key, value in pairs(atStart) do
    if key ~= "isInitialised" then KVFAudio[key] = value end
  end
  KVFAudio:stopAudio()
  KVFAudio:playMusicTrack("track", 1, 0, true)
  load()
end

-- A player with this music setting, the scene's track playing.
local function startWith(volume)
  KVFDirector.isPlaying = false
  A:updateUsers({ "Listener__#1" }, 1)
  KVFAudio:setMusicVolume(volume)
  check(A:saveGame(), "saved")
  newStart()
  check_near(KVFAudio:getMusicVolume(), volume, 1e-9, "the setting at the start")
  checkPlays(volume, "at the start")
end

local function checkSetting(volume, what)
  check_near(KVFAudio:getMusicVolume(), volume, 1e-9, what .. ": the setting")
  check_near(profile().musicVolume, volume, 1e-9, what .. ": the profile")
end

local pieces = {
  { name = "a close-up or mini-game", reduction = CLOSE_UP },
  { name = "a hidden-object game", reduction = HIDDEN_OBJECTS },
  { name = "the cooking board", reduction = COOKING },
  { name = "the melody game or the music box", reduction = MELODY },
}
for _, piece in ipairs(pieces) do
  test(piece.name .. " open at two quits in a row: each save and start keeps the setting", function()
    startWith(0.8)
    local lowered = 0.8 * (1 - piece.reduction)
    for quit = 1, 2 do
      lower(piece.reduction)
      checkPlays(lowered, "open before quit " .. quit)
      check_near(KVFAudio:getMusicVolume(), 0.8, 1e-9, "open before quit " .. quit .. ": the setting")
      check(A:saveGame(), "saved")
      newStart()
      checkSetting(0.8, "after quit " .. quit)
      checkPlays(0.8, "after quit " .. quit)
    end
    -- The piece opens and closes once more over the last save.
    lower(piece.reduction)
    revert()
    checkSetting(0.8, "closed again")
    checkPlays(0.8, "closed again")
  end)
end

test("a revert after a new start has nothing to undo", function()
  startWith(0.6)
  lower(CLOSE_UP)
  check(A:saveGame(), "saved")
  newStart()
  revert()
  checkSetting(0.6, "reverted after the start")
  checkPlays(0.6, "reverted after the start")
end)

test("a profile loaded while a piece has lowered the music: the revert brings that profile's setting", function()
  startWith(0.3)
  KVFAudio:setMusicVolume(0.9)
  lower(CLOSE_UP)
  load()
  checkSetting(0.3, "the saved profile")
  revert()
  checkSetting(0.3, "reverted")
  checkPlays(0.3, "reverted")
end)

test("lowered twice without a revert: the setting stays and one revert brings it back", function()
  startWith(0.8)
  lower(CLOSE_UP)
  lower(CLOSE_UP)
  check_near(KVFAudio:getMusicVolume(), 0.8, 1e-9, "the setting")
  checkPlays(0.8 * (1 - CLOSE_UP), "lowered twice")
  revert()
  checkPlays(0.8, "reverted")
end)

test("the options page while a piece has lowered the music: the setting changes, the lowering scales it", function()
  startWith(0.8)
  lower(CLOSE_UP)
  -- What the music slider and the page's closing do.
  KVFAudio:setMusicVolume(0.4)
  A:updatePlayerMenuOptions()
  checkSetting(0.4, "set while lowered")
  checkPlays(0.4 * (1 - CLOSE_UP), "set while lowered")
  revert()
  checkSetting(0.4, "reverted")
  checkPlays(0.4, "reverted")
  check(A:saveGame(), "saved")
  load()
  checkSetting(0.4, "saved and loaded")
end)

KVFAudio:stopAudio()
audio.cleanup()
