-- Fancy grids: per-cell colours, alphas and scales, the palette, resizing,
-- and bad input. Their drawing is tested in window/grid_deck_test.lua.
local decks = dofile("support/decks.lua")

local function values(g, getter, w, h)
  local out = {}
  for y = 1, h do
    for x = 1, w do out[#out + 1] = string.format("%g", g[getter](g, x, y)) end
  end
  return table.concat(out, " ")
end

test("cell values and the palette", function()
  local g = KAMOGridFancy.new()
  check_eq(KAMOGridFancy.TILE_X_FLIP, KAMOGrid.TILE_X_FLIP, "the grid's constants")
  g:setSize(3, 2)
  check_eq(values(g, "getColor", 3, 2), "0 0 0 0 0 0")
  check_eq(values(g, "getAlpha", 3, 2), "1 1 1 1 1 1")
  check_eq(values(g, "getScale", 3, 2), "1 1 1 1 1 1")
  local outside = { { 4, 1 }, { 0, 1 }, { 1, 3 }, { -1, -1 }, { 2 ^ 40, 1 } }
  for _, c in ipairs(outside) do
    check_eq(g:getAlpha(c[1], c[2]), 0, "outside reads 0")
    g:setAlpha(c[1], c[2], 7)
    g:setColor(c[1], c[2], 7)
  end
  check_eq(values(g, "getAlpha", 3, 2) .. " / " .. values(g, "getColor", 3, 2), "1 1 1 1 1 1 / 0 0 0 0 0 0",
    "outside takes no writes, nor wraps")
  check_eq(table.concat({ g:getPalette(1) }, ","), "1,1,1,1", "beyond the one-entry palette: white")

  g:setRowAlpha(2, 0.5, 0.25, 0.125, 9)
  g:setRowScale(1, 2)
  g:setRowColor(3, 5, 5, 5)
  g:setColor(2, 1, 6)
  check_eq(values(g, "getAlpha", 3, 2), "1 1 1 0.5 0.25 0.125", "the fourth value falls beyond the row")
  check_eq(values(g, "getScale", 3, 2), "2 1 1 1 1 1")
  check_eq(values(g, "getColor", 3, 2), "0 6 0 0 0 0", "row 3 is outside")
  g:fillColor()
  g:fillScale(3)
  check_eq(values(g, "getColor", 3, 2) .. " / " .. values(g, "getScale", 3, 2), "1 1 1 1 1 1 / 3 3 3 3 3 3")

  g:setPalette(3, 1, 0, 0)
  check_eq(table.concat({ g:getPalette(3) }, ","), "1,0,0,1")
  check_eq(table.concat({ g:getPalette(2) }, ","), "1,1,1,1", "the palette grew with white")
  g:setPalette(3, 0, 0, 1, 0.5)
  check_eq(table.concat({ g:getPalette(3) }, ","), "0,0,1,0.5")
  -- A palette index beyond what a palette holds is refused, not allocated.
  local logged = decks.logged(function() g:setPalette(-1, 0, 0, 0) end)
  check(logged:find("palette index 4294967295 refused", 1, true), logged)
  check_eq(table.concat({ g:getPalette(3) }, ","), "0,0,1,0.5")
  logged = decks.logged(function()
    g:setAlpha("1", 1, 0)
    g:fillScale({})
  end)
  local _, mismatches = logged:gsub("Param type mismatch", "")
  check_eq(mismatches, 2, logged)
  check_eq(values(g, "getScale", 3, 2), "3 3 3 3 3 3")

  g:setSize(2, 1)
  check_eq(table.concat({ g:getPalette(3) }, ","), "1,1,1,1", "a resize resets the palette")
  check_eq(values(g, "getColor", 2, 1) .. " / " .. values(g, "getScale", 2, 1), "0 0 / 1 1")
  -- Only the tiles are saved.
  g:setTile(1, 1, 5)
  g:setColor(1, 1, 2)
  local copy = KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString(g))
  check_eq(copy:getTile(1, 1), 5)
  check_eq(copy:getColor(1, 1), 0)
end)
