-- Whether a quit frame lies within the location's play, by the walk's record
-- of the run without a quit (steps.lua; `ended` is the frame it took the
-- location's end state): a quit at or past that frame comes after the
-- location is over and tests nothing of it.
--   luajit quit_frame.lua <steps.lua> <frame>
-- Exits with 0 when the frame lies before the end, else prints why and
-- exits with 1.
local stepsPath, frameText = ...
local frame = tonumber(frameText)
local function refuse(message)
  print(message)
  os.exit(1)
end
if not frame then refuse("the quit frame " .. tostring(frameText) .. " is no number") end
local chunk = loadfile(stepsPath)
local ok, walk = false, nil
if chunk then ok, walk = pcall(chunk) end
if not ok or type(walk) ~= "table" or not tonumber(walk.ended) then
  refuse(stepsPath .. " holds no end of the location (ended)")
end
if frame >= walk.ended then
  refuse(string.format("the quit frame %d lies at or past the location's end at frame %d", frame, walk.ended))
end
