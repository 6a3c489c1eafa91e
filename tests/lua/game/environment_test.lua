-- The window as the game sees it: letter-boxing of the design space, pointer
-- positions in game units, and what reaches the director.
local game = dofile("support/game.lua")

local E = KVFEnvironment
E.viewport = KAMOViewport.new()
E.dScreenDim.w, E.dScreenDim.h = 1024, 768
E.screenUnits.x, E.screenUnits.y = 1024, 768

local pointed = {}
KVFDirector.onPointerEvent = function(_, x, y) pointed[#pointed + 1] = { x, y } end

local function viewportRect()
  local x0, y0, x1, y1 = E.viewport:getRect()
  return string.format("%g %g %g %g", x0, y0, x1, y1)
end

local function pointTo(x, y)
  E:onPointerEvent(x, y)
  return pointed[#pointed][1], pointed[#pointed][2]
end

test("the window size gives the scale, the letter-box and the pointer mapping", function()
  -- window size, aspect kept, scale x and y, offset, viewport, pointer cases {window x, y, game x, y}
  local cases = {
    { 1024, 768, true, 1, 1, 0, "0 0 1024 768", { { 0, 0, 0, 0 }, { 1023, 767, 1023, 767 }, { 511.7, 383.2, 511, 383 } } },
    { 1920, 1080, true, 1.875, 1.40625, 240, "240 0 1680 1080",
      { { 240, 0, 0, 0 }, { 1679, 1079, 1023, 767 }, { 960, 540, 512, 384 } } },
    { 1920, 1080, false, 1.875, 1.40625, 0, "0 0 1920 1080",
      { { 0, 0, 0, 0 }, { 1919, 1079, 1023, 767 }, { 240, 100, 128, 71 } } },
  }
  for _, case in ipairs(cases) do
    local name = case[1] .. "x" .. case[2] .. (case[3] and " kept" or " stretched")
    E.aspectRatio = case[3]
    E:onResize(case[1], case[2])
    local sx, sy = E:getScreenScale()
    check_near(sx, case[4], 1e-9, name .. ": x scale")
    check_near(sy, case[5], 1e-9, name .. ": y scale")
    check_eq(E:getScreenOffset(), case[6], name .. ": offset")
    check_eq(viewportRect(), case[7], name .. ": viewport")
    for _, p in ipairs(case[8]) do
      local x, y = pointTo(p[1], p[2])
      check_eq(x .. " " .. y, p[3] .. " " .. p[4], name .. ": pointer at " .. p[1] .. ", " .. p[2])
    end
  end
  check_eq(E.prevPointerLoc.x .. " " .. E.prevPointerLoc.y, "1023 767", "the previous position is kept")
  E:setAspectRatio(nil)
  check_eq(E:getAspectRatio(), true)
  check_eq(E:getScreenOffset(), 240, "setAspectRatio rescales at once")
  E:onResize(1024, 768)
end)

test("buttons carry the last pointer position, keys pass through", function()
  local heard = {}
  KVFDirector.onMouseLeftEvent = function(_, down, x, y) heard[#heard + 1] = tostring(down) .. " " .. x .. " " .. y end
  KVFDirector.onKeyboardEvent = function(_, key, down) heard[#heard + 1] = key .. " " .. tostring(down) end
  E:onPointerEvent(10.6, 20.2)
  E:onMouseLeftEvent(true)
  E:onMouseLeftEvent(false)
  E:onKeyboardEvent(97, true)
  E:onKeyboardEvent(97, false)
  check_eq(table.concat(heard, ", "), "true 10 20, false 10 20, 97 true, 97 false")
end)

test("the save folder is APPDATA and Mistvale; without one the game plays on unsaved", function()
  local folder = game.newFolder()
  local blocker = folder .. "/file"
  game.writeFile(blocker, "")
  local getenv = os.getenv
  local cases = {
    { "a folder", folder, folder .. "/Mistvale" },
    { "a folder with a trailing slash", folder .. "/", folder .. "/Mistvale" },
    { "under a file", blocker, nil },
    { "unset", nil, nil },
  }
  for _, case in ipairs(cases) do
    os.getenv = function(name)
      if name == "APPDATA" then return case[2] end
      return getenv(name)
    end
    local lines = {}
    local realPrint = print
    print = function(text) lines[#lines + 1] = text end
    E:affirmSavePath()
    print = realPrint
    os.getenv = getenv
    check_eq(E.savePath, case[3], case[1])
    if case[3] then
      check(game.exists(case[3]), case[1] .. ": made")
    else
      check_eq(#lines, 1, case[1] .. ": reported")
      check_eq(KVFAssets:getSavePath(), nil, case[1] .. ": nothing to save to")
    end
  end
  game.removeFolder(folder)
end)

-- An error in the scene's update, as in a handler of a queued message, is
-- reported and the next step runs as usual: the update never dies.
test("an error in the step's update is logged as KVF ERROR and the next step still runs", function()
  local updates, delivered = 0, 0
  local directorUpdate, messagesUpdate = KVFDirector.update, KVFMessages.update
  KVFDirector.update = function()
    updates = updates + 1
    if updates == 1 then error("the scene broke") end
  end
  KVFMessages.update = function() delivered = delivered + 1 end
  local lines = {}
  local realPrint = print
  print = function(text) lines[#lines + 1] = text end
  local ok, err = pcall(function()
    E:update()
    E:update()
  end)
  print = realPrint
  KVFDirector.update, KVFMessages.update = directorUpdate, messagesUpdate
  check(ok, err)
  check_eq(updates, 2, "the scene updated in both steps")
  check_eq(delivered, 2, "the queue delivered in both steps")
  check_eq(#lines, 1)
  check(string.find(lines[1], "^KVF ERROR: .*environment_test.lua:%d+: the scene broke\nstack traceback:") ~= nil, lines[1])
end)
