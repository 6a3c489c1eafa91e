-- The location's scenes as the player finds them, read off the live
-- layouts of each scene (never off what they save): what its foreground
-- shows, the fields a click opens, the effects that run while it is shown,
-- the catchers lying there and the pieces still to play, each with how far
-- it has come. A finished piece, a taken catcher and a removed item are
-- absent, as a restart does not build them again.
--
-- The quit walk compares this, taken as the location's last step ends
-- (before the travel map), with the run without a quit's
-- (tests/e2e/walk/compare.lua): once the next location has started, the
-- save holds its scenes alone, so a change the quit location's scenes lose
-- across the restart shows nowhere else.
local Saves = ...
local M = {}

local function sortedTrue(set)
  local list = {}
  for key, value in pairs(set or {}) do
    if value then list[#list + 1] = tostring(key) end
  end
  table.sort(list)
  return list
end

-- Items by whether their sprite shows; animations by whether their player
-- shows (one hidden with a fade shows until the fade ends).
local function foreground(layout)
  local items, anims = {}, {}
  for id, sprite in pairs(layout.items) do items[id] = sprite:getVisible() == true end
  for id, state in pairs(layout.anims) do
    local player = KVFAnimations.animations[state.id]
    anims[id] = player ~= nil and player.visible == true
  end
  return items, anims
end

-- The fields a click in the scene opens: those it enables as it is entered
-- (switched on, and leading to a piece not finished or to another scene).
local function openFields(scene)
  local hotspots = scene.layouts.hotspots
  local open = {}
  for _, id in ipairs(hotspots.hstOrder) do
    if hotspots.activeFields[id] and scene:canOpen(id) then open[#open + 1] = id end
  end
  return open
end

-- The effects the scene starts as it is shown.
local function effects(layout)
  local running = {}
  for id, system in pairs(layout.systems) do running[id] = system.autostart == true end
  return running
end

local function catchers(layout)
  local lying = {}
  for key, entry in pairs(layout.items) do lying[key] = { visible = entry.visible, active = entry.active } end
  return lying
end

-- The pieces that only are there or not: the hidden-object games. (The
-- cooking board is built anew with each start of the location, finished or
-- not, its progress kept for the scene's life alone: whether the player can
-- open it is its field's.)
local PRESENT_ONLY = {}
for _, kind in ipairs(KVFScene.hogKinds) do PRESENT_ONLY[kind] = true end

-- The pieces not finished, by name: a close-up's step and a mini-game's
-- lock as the saves' watch reads them (`shownPieces`, Saves.shown's), a
-- collector's parts found and whether its parts lie shown.
local function pieces(scene, shownPieces)
  local left = {}
  for _, piece in ipairs(shownPieces) do
    if not piece.finished then
      if piece.actor then
        left[piece.actor] = { step = piece.step or 0 }
      else
        left["MNG:" .. piece.game] = { locked = piece.locked }
      end
    end
  end
  for name, layout in pairs(scene.layouts) do
    if PRESENT_ONLY[name] and not layout.isFinished then left[name] = true end
  end
  local collectors = scene.layouts.collectors
  for n, board in pairs(collectors and collectors.collectors or {}) do
    if not board.isFinished then
      left["COL" .. n] = { found = sortedTrue(board.foundIDs), partsShown = collectors.records[n].itemsVisible == true }
    end
  end
  return left
end

-- The table without its empty tables, nil when nothing is left: a scene
-- whose catchers are all taken has them as one that never had any.
local function pruned(value)
  if type(value) ~= "table" then return value end
  local kept = {}
  for key, item in pairs(value) do kept[key] = pruned(item) end
  return next(kept) ~= nil and kept or nil
end

-- {S01 = {items, anims, open, effects, catchers, pieces}, ...} for the
-- scenes of the location under way.
function M.shown()
  local shownPieces = {}
  for _, piece in ipairs(Saves.shown()) do
    shownPieces[piece.scene] = shownPieces[piece.scene] or {}
    table.insert(shownPieces[piece.scene], piece)
  end
  local scenes = {}
  for sceneID, scene in pairs(KVFDirector.scenes or {}) do
    local key = string.match(sceneID, "^[^_]+_(.+)$")
    local layouts = key and scene ~= KVFDirector.sceneMenu and scene.layouts
    if layouts then
      local shown = { pieces = pieces(scene, shownPieces[key] or {}) }
      if layouts.foreground then shown.items, shown.anims = foreground(layouts.foreground) end
      if layouts.hotspots then shown.open = openFields(scene) end
      if layouts.particles then shown.effects = effects(layouts.particles) end
      if layouts.catchers then shown.catchers = catchers(layouts.catchers) end
      scenes[key] = pruned(shown)
    end
  end
  return scenes
end

return M
