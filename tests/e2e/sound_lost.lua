-- The sound server killed in a location (run by sound_lost.sh, which starts
-- a PulseAudio server of its own, twice, naming the run in KVF_TEST_CASE).
-- Both runs play the same: a new game, a part of the glade's collector
-- picked, then the moment: the "lost" run kills the server there (its
-- process in KVF_TEST_PULSE_PID), the "reference" run does not. From the
-- moment on the game plays on: two seconds of wall time with the main
-- thread asleep (the audio threads alone), another part, a scene change and
-- back (the scenes' sounds load after the loss), a third part, which only
-- the window's close then saves. What the audio threads did from the moment to the close
-- is counted, not timed, so a busy machine only lowers it: after the loss
-- the back end asks for, and the mixer mixes, no more frames per second of
-- wall time than the output's rate (an output left open on failing writes
-- pulls as fast as they return). The "lost" run's close saves field by
-- field what the reference's close saved (KVF_TEST_REFERENCE_SAVE).
local director = KVFDirector
local lost = os.getenv("KVF_TEST_CASE") == "lost"
check(lost or os.getenv("KVF_TEST_CASE") == "reference", "KVF_TEST_CASE names the run: lost or reference")
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local compare = setfenv(assert(loadfile(here .. "walk/compare.lua")), getfenv(1))()

local function layouts(sceneID) return director.scenes[sceneID].layouts end

local function gotoScene(targetID)
  KVFMessages:sendMessage("goto_scene", director, { targetID = targetID })
  waitUntil(settled("L01_" .. targetID), 5, targetID)
end

-- A part of the glade's collector clicked in the scene, into its slot.
local function collectGladePart(part) collectPart(layouts("L01_S01").collectors, 1, part) end

startNewGame()
local rate = KAMOThrumSystem.getSampleRate()
check(KVFAudio.isInitialised and rate > 0, "the game plays into the test's own sound server")
check(next(KVFAudio.playedMusicTracks) ~= nil, "music plays in the scene")
collectGladePart(1)

local from = KAMOTestAudio.getWork()
if lost then
  local pid = tonumber(os.getenv("KVF_TEST_PULSE_PID"))
  check(pid, "KVF_TEST_PULSE_PID names the test's own server (sound_lost.sh)")
  check(os.execute("kill -KILL " .. pid) == 0, "the test's own server is killed")
end
KAMOTestAudio.sleep(2)
collectGladePart(2)
closeCollectorBoard(layouts("L01_S01").collectors)
gotoScene("S03")
gotoScene("S01")
collectGladePart(3)

local to = KAMOTestAudio.getWork()
local wall = to.time - from.time
local asked, mixed = (to.asked - from.asked) / wall, (to.mixed - from.mixed) / wall
print(string.format("e2e: from the moment to the close (%.1f s): %.0f frames asked and %.0f mixed a second, at a "
  .. "rate of %d", wall, asked, mixed, rate))
if lost then
  check(asked <= rate, string.format("after the loss the back end asked for %.0f frames a second, more than the "
    .. "output's rate of %d", asked, rate))
  check(mixed <= rate, string.format("after the loss the mixer mixed %.0f frames a second, more than the output's "
    .. "rate of %d", mixed, rate))
  check(KAMOThrumSystem.getSampleRate() == 0, "the output is closed: no rate, as without an output")
else
  check(asked > 0 and mixed > 0, "with the server up the output pulls the mixer")
end

-- The window's close, as quit_test.lua closes it; its save is read in the
-- frame after the quit event, before the loop ends. The third part is kept
-- by that close alone.
local before = readSave()
print("e2e: driver finished with status 0")
io.stdout:flush()
KAMOTestSim.pushQuit()
wait(1 / 60)
local saved = readSave()
-- The third part, in the save only once the close wrote it.
local function thirdPart(root)
  local player = root and root.p[root.playerID]
  return player and player.scenes.S01.actors.COL1.foundIDs["3"]
end
if thirdPart(before) or not thirdPart(saved) then
  print("e2e FAILED: the window's close did not save the third part (the progress since the scene change)")
  os.exit(1)
end
if lost then
  local reference = KAMODeserializer.deserializeFromFile(os.getenv("KVF_TEST_REFERENCE_SAVE"))
  local differing = compare.differences(nil, saved, reference, compare.LEFT_OUT)
  if #differing > 0 then
    print("e2e FAILED: the close after the sound loss saved otherwise than the close without it "
      .. "(after the loss vs without):")
    for _, line in ipairs(differing) do print("  " .. line) end
    os.exit(1)
  end
  print("e2e: the close after the sound loss saved what the close without it saved")
end
wait(5)
print("e2e FAILED: the process outlived the window's close")
os.exit(1)
