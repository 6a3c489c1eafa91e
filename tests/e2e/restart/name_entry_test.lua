-- The name entry as the player types into it. Run 1, a first start: a table
-- of typed sequences, each read off the entry box: it keeps the start of
-- what was typed; after a character that did not fit nothing more is added
-- until Backspace removes one. Then blanks: five blanks and Enter are no
-- name (the default player), blanks around a name are not kept, blanks
-- alone from the browser add no profile (by Enter and by Ok). Exit saves.
-- Run 2, over that save: the saved profiles and the signboard.
needsRuns(2)
local run = os.getenv("KVF_TEST_RUN")
local BACKSPACE, ENTER = 8, 13
local DEFAULT_NAME = "Witch Apprentice"

local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local board, shown = setfenv(assert(loadfile(here .. "../user_board.lua")), getfenv(1))()

local function visible(layer) return function() return layer:getVisible() and layer:getAlpha() >= 1 end end

local function signboardName() return shown[board.signboard.name] end

if run == "2" then
  local save = readSave()
  local ids = {}
  for id in pairs(save and save.p or {}) do ids[#ids + 1] = id end
  table.sort(ids)
  check(#ids == 2 and string.match(ids[1], "^Ann Lee__#%d+$") and ids[2] == DEFAULT_NAME .. "__#1",
    "the saved profiles are Ann Lee and the default player, not " .. table.concat(ids, ", "))
  check(save.playerID == ids[1], "Ann Lee is selected in the save, not " .. tostring(save.playerID))
  check(signboardName() == "Ann Lee", "the signboard shows [" .. tostring(signboardName()) .. "]")
  quit(0)
end

local input = board.input
waitUntil(visible(input), 2, "the first menu to ask for a name")

-- keys: a string typed character by character, "<" for Backspace.
local function typeKeys(keys)
  for c in string.gmatch(keys, ".") do key(c == "<" and BACKSPACE or string.byte(c)) end
end
local function entryText()
  local text = shown[input.box]
  check(string.sub(text, -1) == "_", "the entry ends in its cursor mark: [" .. text .. "]")
  return string.sub(text, 1, -2)
end
local function clearEntry()
  for _ = 1, #entryText() + 1 do key(BACKSPACE) end
  check(entryText() == "", "the entry is empty again")
end

-- How many W the box holds: wide letters stop at its edge.
typeKeys(string.rep("W", 24))
local fit = #entryText()
check(fit > 5 and fit < 24 and entryText() == string.rep("W", fit), "W stops at the box's edge: " .. entryText())
clearEntry()

local W = string.rep("W", fit)
local cases = {
  -- The first start's entry of the report: a blank, capitals and digits
  -- after the W that did not fit stay out.
  { keys = "WWWWWWWWWW Mistvale-Player_2026 abcdefghijklmnopqrs", shows = W },
  { keys = W .. "W" .. "iiii", shows = W },
  { keys = W .. "W<i", shows = string.sub(W, 2) .. "i" },
  { keys = "  Ann ", shows = "  Ann " },
}
for i, case in ipairs(cases) do
  typeKeys(case.keys)
  if i == 1 then screenshot("name_entry") end
  check(entryText() == case.shows, "typed [" .. case.keys .. "], the entry shows [" .. entryText() .. "], not ["
    .. case.shows .. "]")
  clearEntry()
end

-- Five blanks and Enter: no name, so the default player.
typeKeys("     ")
screenshot("blank_name_entry")
key(ENTER)
waitUntil(function() return KVFAssets.players ~= nil and not board.input:getVisible() end, 2, "the profile")
check(signboardName() == DEFAULT_NAME, "five blanks make the default player, the signboard shows ["
  .. tostring(signboardName()) .. "]")
wait(0.6)
screenshot("blank_name_signboard")

-- From the browser: a name with blanks around it, then blanks alone by
-- Enter and by Ok.
local browser = board.browser
clickOn("POPBtn")
waitUntil(visible(browser), 2, "the browser")
local function labels()
  local list = {}
  for _, label in ipairs(browser.labels) do
    if shown[label] ~= "" then list[#list + 1] = shown[label] end
  end
  table.sort(list)
  return table.concat(list, "|")
end
local function enterFromBrowser(keys, accept)
  clickOn("New")
  waitUntil(visible(input), 2, "the name entry from the browser")
  typeKeys(keys)
  if accept == "Ok" then clickOn("Ok") else key(ENTER) end
  waitUntil(visible(browser), 2, "the browser again")
end
enterFromBrowser("  Ann Lee  ")
check(labels() == "Ann Lee|" .. DEFAULT_NAME, "the browser lists [" .. labels() .. "]")
enterFromBrowser("   ")
enterFromBrowser("  ", "Ok")
check(labels() == "Ann Lee|" .. DEFAULT_NAME, "blanks alone add no profile: the browser lists [" .. labels() .. "]")
clickOn("Select")
waitUntil(function() return not browser:getVisible() end, 2, "the browser to close")
check(signboardName() == "Ann Lee", "the signboard shows [" .. tostring(signboardName()) .. "]")
wait(0.6)
screenshot("signboard")

-- Exit saves and ends the process with status 0 after this step.
print("e2e: driver finished with status 0")
io.stdout:flush()
clickOn("Exit")
wait(5)
error("the process outlived Exit")
