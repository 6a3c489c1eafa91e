-- A diary page played again right after the Recipes bookmark has stopped its
-- scene, or right after the scene has ended, plays its track as its first
-- play did: the Shaman's page (a voice) and the prisoner's (a cards page,
-- whose track is its ambient), each played again 1 to 40 frames after the
-- stop and after the end. What is heard is the page's sound source: playing,
-- at the level of the page's first play, once the old play's fade would have
-- ended. The music must be real: the game plays into the null sink
-- PULSE_SERVER names.
local director = KVFDirector
local LATEST = 40
-- The page's scene starts 0.5 s after Play or, when Play comes while the old
-- play still fades out (0.5 s after a stop, 1 s after an end), 0.5 s after
-- that fade: at most 1.5 s after Play, and the old track's fade is over.
local HEARD_AFTER = 2

local function pages() return Diary.cutscenes end
local function playing() return pages().isPlaying end
local function shown(id)
  local x, _, sprite = find(id)
  return x ~= nil and sprite:getVisible()
end
-- A click that reaches the game in the next step.
local function clickAt(place) clicksInOneStep({ place }) end

startNewGame()
check(KVFAudio.isInitialised, "no sound output, so no track to hear: this test plays into the null sink that "
  .. "PULSE_SERVER names (tools/run-tests.sh starts one)")
KVFMessages:sendMessage("update_DIA", director, { id = "Shaman" })
wait(0.1)
KVFMessages:sendMessage("show_DIA", director, {})
waitUntil(function() return shown("Play") and shown("Recipes") and not director.pointerLock end, 8, "the book")
check(pages():current() == pages().cutscenes.Shaman, "the book opens on the Shaman's page")
local playAt, recipesAt = { find("Play") }, { find("Recipes") }

-- Clicks Play; the level of the page's track HEARD_AFTER s later, 0 when
-- it is silent.
local function playAndListen(trackID, what)
  clickAt(playAt)
  waitUntil(playing, 0.2, what .. ": the scene to start on Play")
  wait(HEARD_AFTER)
  check(playing(), what .. ": the scene still plays")
  local track = KVFAssets:getMusicTrack(trackID)
  if not track or not track:isPlaying() then return 0 end
  return track:getVolume()
end

local function replayPage(trackID, what)
  local firstLevel = playAndListen(trackID, what .. ", first play")
  check(firstLevel > 0.05, string.format("%s: the first play is heard, at %.3f", what, firstLevel))
  -- Play clicked in the frames-th frame after the stop or the end.
  local function replayAfter(frames, since)
    for _ = 1, frames - 1 do nextFrame() end
    local when = string.format("%d frame%s after %s", frames, frames == 1 and "" or "s", since)
    local level = playAndListen(trackID, what .. ", " .. when)
    check(math.abs(level - firstLevel) < 1e-3, string.format(
      "%s played again %s: its track at %.3f, not %.3f as in its first play", what, when, level, firstLevel))
  end
  -- Each stop comes while the play before is heard.
  for frames = 1, LATEST do
    clickAt(recipesAt)
    check(not playing() and Diary.currentMode == "DIA", what .. ": the bookmark stopped the scene")
    replayAfter(frames, "the bookmark's stop")
  end
  for frames = 1, LATEST do
    waitUntil(function() return not playing() end, 120, what .. ": the scene's end")
    replayAfter(frames, "its end")
  end
end

replayPage("DIA_CSC__Shaman", "the Shaman's page")
clickOn("L")
waitUntil(function() return pages():current() == pages().cutscenes.prisoner and shown("Play") and not director.pointerLock end,
  3, "the prisoner's page")
replayPage("DIA_CSC__prisoner_ambient", "the prisoner's page")
quit(0)
