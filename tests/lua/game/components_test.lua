-- The scene components as the game uses them: sprites hit by the pointer,
-- layers passing presses, releases and clicks to them, tweened actions and
-- their sequences, and layer fades.
local game = dofile("support/game.lua")
local clock = dofile("support/simclock.lua")

-- A 4 by 4 image texture, opaque in its top-left quarter, clear elsewhere.
local function quarterTexture()
  local texture = KAMOImageTexture.new()
  texture:init(4, 4)
  for y = 0, 1 do
    for x = 0, 1 do texture:setRGBA(x, y, 1, 1, 1, 1) end
  end
  return texture
end

local function newLayer()
  local layer = KVFSceneLayer.new()
  layer:init("layer", 10)
  return layer
end

-- A mouse-enabled sprite in the layer, recording its events.
local function listeningSprite(layer, id, x, y, image)
  local sprite = KVFSprite.new()
  sprite:init(id, image or quarterTexture(), x, y, 10, 10)
  sprite:enableMouse(true)
  sprite.heard = {}
  for _, eventType in ipairs({ "mPressed", "mReleased", "mClick" }) do
    sprite:addEventListener(eventType, sprite, function(self, event)
      check(event.target == self, "the event names its host")
      self.heard[#self.heard + 1] = eventType
    end)
  end
  layer:insertChild(sprite)
  return sprite
end

local function colour(host)
  local r, g, b, a = host:getColor()
  return string.format("%.2f %.2f %.2f %.2f", r, g, b, a)
end

test("a pixel-exact sprite is hit where its texture's alpha is at least 0.5", function()
  local sprite = KVFSprite.new()
  sprite:init("s", quarterTexture(), 100, 100, 10, 10)
  clock.frame(1)
  -- The sprite spans 80..120 on both axes; the opaque quarter is its top left.
  local cases = {
    { "opaque top-left pixel", false, 85, 85, true },
    { "clear bottom-right pixel, by bounds", false, 115, 115, true },
    { "outside the bounds", false, 125, 100, false },
    { "opaque top-left pixel, pixel-exact", true, 85, 85, true },
    { "clear bottom-right pixel, pixel-exact", true, 115, 115, false },
    { "clear top-right pixel, pixel-exact", true, 115, 85, false },
    { "outside, pixel-exact", true, 125, 85, false },
  }
  for _, case in ipairs(cases) do
    sprite:setPixelPerfect(case[2])
    check_eq(sprite:isInside(case[3], case[4]), case[5], case[1])
  end
  -- The threshold itself, with the alpha the texture reports.
  local image = sprite.image
  for _, case in ipairs({ { 0.49, false }, { 0.4999, false }, { 0.5, true }, { 1, true } }) do
    sprite.image = { getRGBA = function() return 1, 1, 1, case[1] end }
    check_eq(sprite:isInside(85, 85), case[2], "alpha " .. case[1])
  end
  sprite.image = image
end)

test("a layer passes presses, releases and clicks to the sprites under the pointer", function()
  -- Each case: where the press is, where the release and click are, what
  -- the sprite at (100, 100) hears.
  local cases = {
    { "press and release on the sprite", { 100, 100 }, { 100, 100 }, "mPressed mReleased mClick" },
    { "press on the sprite, release elsewhere", { 100, 100 }, { 300, 300 }, "mPressed mReleased" },
    { "press elsewhere, release on the sprite", { 300, 300 }, { 100, 100 }, "mClick" },
    { "both elsewhere", { 300, 300 }, { 300, 300 }, "" },
  }
  for _, case in ipairs(cases) do
    local layer = newLayer()
    local sprite = listeningSprite(layer, "s", 100, 100)
    clock.frame(1)
    local pressed = layer:onMousePressed(case[2][1], case[2][2])
    layer:onMouseReleased(case[3][1], case[3][2])
    local clicked = layer:onMouseClick(case[3][1], case[3][2])
    check_eq(table.concat(sprite.heard, " "), case[4], case[1])
    check_eq(pressed, case[2][1] == 100, case[1] .. ": the press is consumed on the sprite")
    check_eq(clicked, case[3][1] == 100, case[1] .. ": the click is consumed on the sprite")
  end
end)

test("the sprite with the highest draw priority takes the press", function()
  local layer = newLayer()
  local low = listeningSprite(layer, "low", 100, 100)
  local high = listeningSprite(layer, "high", 105, 105)
  low:setPriority(1)
  high:setPriority(2)
  clock.frame(1)
  check(layer:onMousePressed(100, 100))
  check_eq(table.concat(high.heard, " "), "mPressed")
  check_eq(table.concat(low.heard, " "), "")
  -- A hidden or mouse-disabled sprite is passed over.
  high:setVisible(false)
  check(layer:onMousePressed(100, 100))
  check_eq(table.concat(low.heard, " "), "mPressed")
  low:enableMouse(false)
  check_eq(layer:onMousePressed(100, 100), false)
end)

test("a layer with clickLock passes nothing and reports false", function()
  for _, locked in ipairs({ false, true }) do
    local layer = newLayer()
    local sprite = listeningSprite(layer, "s", 100, 100)
    local heardByLayer = 0
    layer:addEventListener("mPressed", layer, function() heardByLayer = heardByLayer + 1 end)
    layer:addEventListener("mClick", layer, function() heardByLayer = heardByLayer + 1 end)
    layer:setConsumesEvent(true)
    clock.frame(1)
    layer:lockClick(locked)
    local results = { layer:onMousePressed(100, 100), layer:onMouseClick(100, 100), layer:onMousePressed(500, 500) }
    local name = locked and "locked" or "unlocked"
    check_eq(results[1], not locked, name .. ": press on the sprite")
    check_eq(results[2], not locked, name .. ": click on the sprite")
    check_eq(results[3], not locked, name .. ": press on the layer, which consumes")
    check_eq(#sprite.heard, locked and 0 or 2, name)
    check_eq(heardByLayer, locked and 0 or 1, name .. ": the layer's own listeners")
  end
end)

test("a second doAction runs the first action's finish callback before it starts", function()
  local sprite = KVFSprite.new()
  sprite:init("s", quarterTexture(), 0, 0)
  local log = {}
  sprite:doAction({ x = 100 }, 1, 0, "LINEAR", true, function(host, tag)
    check(host == sprite)
    check(host:wasActionStopped(), "the first knows it was stopped")
    log[#log + 1] = "first finished " .. tag
  end, "a")
  clock.frame(8)
  sprite:doAction({ x = 200 }, 16 * clock.STEP, 0, "LINEAR", true, function(host)
    check(not host:wasActionStopped(), "the second knows it reached its goal")
    log[#log + 1] = "second finished"
  end)
  log[#log + 1] = "second started"
  check_eq(table.concat(log, ", "), "first finished a, second started")
  clock.frame(1)
  for _ = 1, 20 do clock.frame(1) end
  check_eq(table.concat(log, ", "), "first finished a, second started, second finished")
  check_near(sprite:getX(), 200, 1e-3)
  -- stopAllActions stops without the finish callback.
  sprite:doAction({ x = 0 }, 1, 0, "LINEAR", true, function() log[#log + 1] = "third finished" end)
  clock.frame(4)
  sprite:stopAllActions()
  clock.frame(4)
  check_eq(#log, 3)
end)

test("a finish callback run by a stop waits for the game callback that stopped it", function()
  -- The strip's case: a loop gives each item its move, and the first item's
  -- stopped action takes it out of the list as it finishes.
  local list, log = {}, {}
  for n = 1, 3 do
    local sprite = KVFSprite.new()
    sprite:init("s" .. n, quarterTexture(), 0, 0)
    list[n] = sprite
  end
  list[1]:doAction({ s = 0.2 }, 1, 0, "LINEAR", true, function(host)
    for n, each in ipairs(list) do
      if each == host then table.remove(list, n) end
    end
    log[#log + 1] = "first's stop finished"
  end)
  clock.frame(4)
  local moved, lastHasCallback = 0, false
  kvfCall(function()
    local count = #list
    for n, sprite in ipairs(list) do
      moved = moved + 1
      sprite:doAction({ x = 10 * n }, 1, 0, "LINEAR", true, n == count and function() end or nil)
      lastHasCallback = lastHasCallback or n == count
    end
    log[#log + 1] = "loop done"
  end)
  check_eq(moved, 3, "the loop meets every item")
  check(lastHasCallback, "the loop's last item gets its callback")
  check_eq(table.concat(log, ", "), "loop done, first's stop finished")
  check_eq(#list, 2)
end)

test("what a stopped action's finish callback starts on its host gives way to the newer action", function()
  -- The callback shrinks its host back to 1 (as a pair's mismatch does)
  -- while a newer action grows it to 2: the growth holds, never added to
  -- the shrink; a callback of what gave way still comes, as whatever waits
  -- for it would hang otherwise. Each case: name, whether a game callback
  -- stops it, what the callback starts.
  local cases = {
    { "stopped by a script", false, "doAction" },
    { "stopped in a game callback", true, "doAction" },
    { "stopped by a script, a sequence", false, "sequence" },
    { "stopped in a game callback, a sequence", true, "sequence" },
  }
  for _, case in ipairs(cases) do
    local sprite = KVFSprite.new()
    sprite:init("s", quarterTexture(), 0, 0)
    local finished, gaveWay = false, false
    sprite:doAction({ s = 1.25 }, 8 * clock.STEP, 0, "LINEAR", true, function(host)
      finished = true
      local function done() gaveWay = true end
      if case[3] == "doAction" then
        host:doAction({ s = 1 }, 8 * clock.STEP, 0, "LINEAR", true, done)
      else
        host:queueAction({ ms = -0.5 }, 8 * clock.STEP, "LINEAR")
        host:startActionSequence(0, done)
      end
    end)
    clock.frame(4)
    local function grow() sprite:doAction({ s = 2 }, 8 * clock.STEP, 0, "LINEAR") end
    if case[2] then kvfCall(grow) else grow() end
    check(finished, case[1] .. ": the stopped action's callback ran")
    check(gaveWay, case[1] .. ": the callback of what gave way ran")
    local most = 0
    for _ = 1, 24 do
      clock.frame(1)
      most = math.max(most, sprite:getScl())
    end
    check_near(sprite:getScl(), 2, 1e-3, case[1])
    check(most <= 2 + 1e-3, case[1] .. ": never past the newer action's goal")
    check_eq(sprite.actions.actionSequence, nil, case[1] .. ": nothing left queued")
  end
end)

test("a stopped action's callback that stops another's waits until it has wholly returned", function()
  -- a's first move is stopped in a game callback; its callback, deferred,
  -- stops b's move, whose callback asks a for one more move: the last
  -- request of a, it holds.
  local a, b = KVFSprite.new(), KVFSprite.new()
  a:init("a", quarterTexture(), 0, 0)
  b:init("b", quarterTexture(), 0, 0)
  local log = {}
  b:doAction({ x = 100 }, 1, 0, "LINEAR", true, function()
    log[#log + 1] = "b's stopped"
    check(not a:wasActionStopped(), "b's callback runs outside a's")
    a:doAction({ x = 300 }, 8 * clock.STEP, 0, "LINEAR")
  end)
  a:doAction({ x = 100 }, 1, 0, "LINEAR", true, function()
    log[#log + 1] = "a's stopped"
    b:doAction({ x = 50 }, 8 * clock.STEP, 0, "LINEAR")
    log[#log + 1] = "b stopped"
  end)
  clock.frame(1)
  kvfCall(function() a:doAction({ x = 200 }, 8 * clock.STEP, 0, "LINEAR") end)
  check_eq(table.concat(log, ", "), "a's stopped, b stopped, b's stopped")
  for _ = 1, 12 do clock.frame(1) end
  check_near(a:getX(), 300, 1e-3, "a's last request holds")
end)

test("doAction waits for its delay and a finish at alpha 0 or 1 resets the colour", function()
  local sprite = KVFSprite.new()
  sprite:init("s", quarterTexture(), 0, 0)
  sprite:setAlpha(0)
  local finished = false
  sprite:doAction({ alpha = 5 }, 8 * clock.STEP, 8 * clock.STEP, "LINEAR", true, function() finished = true end)
  clock.frame(1)
  for _ = 1, 6 do clock.frame(1) end
  check_eq(sprite:getAlpha(), 0, "nothing moves during the delay")
  for _ = 1, 14 do clock.frame(1) end
  check(finished)
  check_eq(colour(sprite), "1.00 1.00 1.00 1.00", "alpha is clamped to 1")
end)

test("a fade of the colour channels with a finish callback ends at the colour it sought", function()
  -- goals, colour at the end: a fade to black keeps alpha 1 and must stay black
  local cases = {
    { { red = 0, green = 0, blue = 0 }, "0.00 0.00 0.00 1.00" },
    { { red = 0.5, green = 0.25, blue = 0 }, "0.50 0.25 0.00 1.00" },
    { { mvRed = -1, mvGreen = -1, mvBlue = -1 }, "0.00 0.00 0.00 1.00" },
  }
  for _, case in ipairs(cases) do
    local sprite = KVFSprite.new()
    sprite:init("s", quarterTexture(), 0, 0)
    local finished = false
    sprite:doAction(case[1], 4 * clock.STEP, 0, "LINEAR", true, function() finished = true end)
    for _ = 1, 8 do clock.frame(1) end
    check(finished)
    check_eq(colour(sprite), case[2])
  end
end)

test("queued actions run one after the other, then the sequence's callback", function()
  local sprite = KVFSprite.new()
  sprite:init("s", quarterTexture(), 0, 0)
  sprite:queueAction({ x = 64 }, 8 * clock.STEP, "LINEAR")
  sprite:queueAction({ y = 32 }, 8 * clock.STEP, "LINEAR")
  local done
  sprite:startActionSequence(0, function(host, tag) done = tag end, "both")
  local trace = {}
  for _ = 1, 24 do
    clock.frame(1)
    trace[#trace + 1] = { sprite:getLoc() }
  end
  check_eq(done, "both")
  check_eq(sprite.actions.actionSequence, nil, "the sequence is dropped")
  check_near(sprite:getX(), 64, 1e-3)
  check_near(sprite:getY(), 32, 1e-3)
  -- y starts only once x has arrived.
  for _, at in ipairs(trace) do
    if at[2] > 0 then check_near(at[1], 64, 1e-3, "y moves only after x") end
  end

  -- A cleared sequence never finishes.
  done = nil
  sprite:queueAction({ x = 0 }, 8 * clock.STEP, "LINEAR")
  sprite:startActionSequence(0, function() done = "cleared" end)
  clock.frame(2)
  sprite:clearActionSequence()
  for _ = 1, 20 do clock.frame(1) end
  check_eq(done, nil)
  check(sprite:getX() > 0)
end)

test("layer fades: to black or transparent, from black or transparent", function()
  -- name, fade, onlyAlpha, colour at the start, colour at the end, visible at the end
  local cases = {
    { "fadeOut to black", "fadeOut", false, "1.00 1.00 1.00 1.00", "0.00 0.00 0.00 0.00", false },
    { "fadeOut to transparent", "fadeOut", true, "1.00 1.00 1.00 1.00", "0.00 0.00 0.00 0.00", false },
    { "fadeIn from black", "fadeIn", false, "0.00 0.00 0.00 1.00", "1.00 1.00 1.00 1.00", true },
    { "fadeIn from transparent", "fadeIn", true, "0.00 0.00 0.00 0.00", "1.00 1.00 1.00 1.00", true },
  }
  for _, case in ipairs(cases) do
    local layer = newLayer()
    layer:show()
    local owner, called = {}, nil
    layer[case[2]](layer, 8 * clock.STEP, "LINEAR", owner, function(who) called = who end, case[3])
    check_eq(colour(layer), case[4], case[1] .. ": start")
    clock.frame(1)
    for _ = 1, 4 do clock.frame(1) end
    if case[2] == "fadeOut" and not case[3] then
      local r, _, _, a = layer:getColor()
      check(r < 1 and a == 1, case[1] .. ": darkens with full alpha")
    end
    for _ = 1, 12 do clock.frame(1) end
    check(called == owner, case[1] .. ": callback with its owner")
    check_eq(colour(layer), case[5], case[1] .. ": end")
    check_eq(layer:getVisible(), case[6], case[1] .. ": visible")
  end
end)

test("layer alpha counts a black channel as full", function()
  local layer = newLayer()
  layer:setColor(0, 0.5, 1, 1)
  layer:setAlpha(0.5)
  check_eq(colour(layer), "0.50 0.25 0.50 0.50")
  layer:setAlpha(0)
  check_eq(colour(layer), "0.00 0.00 0.00 0.00")
end)

test("a button switches its images as the pointer moves over, presses and leaves it", function()
  local out, over, click = quarterTexture(), quarterTexture(), quarterTexture()
  local layer = newLayer()
  local button = KVFButton.new()
  button:init("b", out, over, click, 100, 100, 10, 10)
  layer:insertChild(button)
  clock.frame(1)
  check_eq(button:getMouseEnabled(), false, "a button starts disabled")
  button:enable()
  local function shown() return ({ [button.deckOut] = "out", [button.deckOver] = "over", [button.deckClick] = "click" })[button.deck] end
  -- The button keeps no record of its deck: follow setDeck.
  local setDeck = button.setDeck
  button.setDeck = function(self, deck)
    self.deck = deck
    setDeck(self, deck)
  end
  local steps = {
    { "over", function() layer:onMouseMoved(100, 100) end, "over" },
    { "press", function() layer:onMousePressed(100, 100) end, "click" },
    { "release", function() layer:onMouseReleased(100, 100) end, "out" },
    { "out", function() layer:onMouseMoved(300, 300) end, "out" },
    { "over again", function() layer:onMouseMoved(100, 100) end, "over" },
  }
  for _, step in ipairs(steps) do
    step[2]()
    check_eq(shown(), step[3], step[1])
  end
  button:disable()
  check_eq(shown(), "out", "disabled")
  layer:onMouseMoved(300, 300)
  layer:onMouseMoved(100, 100)
  check_eq(shown(), "out", "a disabled button stays out")
end)

test("the sprite the pointer leaves hears it leave before the one it enters hears it come", function()
  -- The pointer's moves as the director routes them, through two layers.
  local lower, upper = newLayer(), newLayer()
  local director = setmetatable({ renderTable = { lower, upper }, pointerLock = false }, { __index = KVFDirector })
  local heard = {}
  -- A sprite with mouse-over, 40 by 40, logging its over and out.
  local function hovered(layer, id, x)
    local sprite = KVFSprite.new()
    sprite:init(id, quarterTexture(), x, 100, 10, 10)
    sprite:enableMouse(true)
    sprite:enableMouseOver(true)
    for _, eventType in ipairs({ "mOver", "mRollOver", "mOut" }) do
      sprite:addEventListener(eventType, sprite, function() heard[#heard + 1] = id .. " " .. eventType end)
    end
    layer:insertChild(sprite)
    return sprite
  end
  -- "a" lies under "b", its neighbour in the same layer; "c" is alone.
  local a = hovered(lower, "a", 100)
  hovered(lower, "b", 130)
  hovered(lower, "c", 300)
  lower:enableMouse(true)
  upper:setConsumesEvent(true)
  clock.frame(1)
  local function covered(on) return function() upper:enableMouse(on) end end
  local function switchedOn(on) return function() a:enableMouse(on) end end
  -- Each case: what happens before each move, where the moves go, what is heard.
  local cases = {
    { "onto the touching sprite above and back", {}, { 90, 140, 90 }, "a mOver, a mOut, b mOver, b mOut, a mOver" },
    { "within a sprite, then out", {}, { 90, 95, 300 }, "a mOver, a mRollOver, a mOut, c mOver" },
    { "under a layer that takes the move, and back", { [2] = covered(true), [3] = covered(false) }, { 90, 90, 90 },
      "a mOver, a mOut, a mOver" },
    { "switched off and on again where it rests", { [2] = switchedOn(false), [3] = switchedOn(true) }, { 90, 92, 94 },
      "a mOver, a mOut, a mOver" },
  }
  for _, case in ipairs(cases) do
    director:onPointerEvent(500, 500)
    heard = {}
    for n, x in ipairs(case[3]) do
      if case[2][n] then case[2][n]() end
      director:onPointerEvent(x, 100)
    end
    check_eq(table.concat(heard, ", "), case[4], case[1])
  end
end)

test("event listeners: one entry per listener object, removal keeps the order", function()
  local sprite = KVFSprite.new()
  sprite:init("s", quarterTexture(), 100, 100, 10, 10)
  local heard = {}
  local a, b, c = { name = "a" }, { name = "b" }, { name = "c" }
  local function record(self, event) heard[#heard + 1] = self.name .. (event.args[1] or "") end
  check(sprite:addEventListener("mClick", a, record, "1"))
  check_eq(sprite:addEventListener("mClick", a, record, "2"), false)
  sprite:addEventListener("mClick", b, record)
  sprite:addEventListener("mClick", c, record)
  sprite:removeEventListener("mClick", b)
  sprite.events:fireCallback(sprite, "mClick", 0, 0)
  check_eq(table.concat(heard, " "), "a1 c")
end)

test("destroyed sprites drop their texture and release it from the catalogue when asked", function()
  local texture = quarterTexture()
  KVFAssets.assets.images.test_sprite = texture
  local sprite = KVFSprite.new()
  sprite:init("s", texture, 0, 0)
  sprite:destroy(true)
  check_eq(KVFAssets.assets.images.test_sprite, nil)
  check_eq(sprite.image, nil)
  sprite:destroy(true)
end)

test("text boxes made by the factory: two-dimensional placing, frame, colour", function()
  KVFAssets:loadFonts()
  local box = KVFFactory:createTextBox("t", "Hello", nil, 20)
  check_eq(box:getID(), "t")
  check_eq(table.concat({ box:getSize() }, "x"), "200x120", "100 and 3 x size on each side by default")
  box:setLoc(30, 40)
  check_eq(table.concat({ box:getLoc() }, " "), "30 40")
  box:setRot(15)
  check_eq(box:getRot(), 15)
  box:setAlpha(0.5)
  check_eq(box:getAlpha(), 0.5)
  local sized = KVFFactory:createTextBox("u", "", "AquilineTwo", 10, 72, nil, nil, 300, 50)
  check_eq(table.concat({ sized:getSize() }, "x"), "300x50")
  box:destroy()
  check(box.isDestroyed)
end)

test("a location change releases the scenes' own pictures and keeps the interface's for the next curtain", function()
  local curtainImage, backgroundImage = quarterTexture(), quarterTexture()
  KVFAssets.assets.images.POP_BGD__Curtain = curtainImage
  KVFAssets.assets.images.L01_S01_BGD__bg = backgroundImage
  -- A scene of the location holding the dimming curtain and a picture of its own.
  local function sceneWithCurtain(sceneID)
    local scene = KVFScene:new()
    scene:setID(sceneID)
    scene:createCurtain()
    return scene
  end
  local left = sceneWithCurtain("L01_S01")
  local background = KVFSprite.new()
  background:init("bg", backgroundImage, 0, 0)
  left.layouts.curtain.layer:insertChild(background)
  local menu = { id = "MNU" }
  local director = { scenes = { MNU = menu, L01_S01 = left }, sceneMenu = menu }
  KVFDirector.dropLocationScenes(director)
  check(director.scenes.MNU == menu and director.scenes.L01_S01 == nil, "only the menu is left")
  local cases = {
    { "POP_BGD__Curtain", curtainImage, "the interface's curtain stays in the catalogue" },
    { "L01_S01_BGD__bg", nil, "the scene's own picture leaves it" },
  }
  for _, case in ipairs(cases) do check(KVFAssets:getImage(case[1]) == case[2], case[3]) end
  local next = sceneWithCurtain("L02_S01")
  check(next.layouts.curtain.sprite.image == curtainImage, "the next location's curtain has its picture")
  next:destroy(true)
  KVFAssets.assets.images.POP_BGD__Curtain = nil
end)
