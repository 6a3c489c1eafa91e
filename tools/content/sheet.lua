-- Draws one contact sheet per location: every scene at half size with its
-- background, foreground items, collector parts, catchers and hotspot
-- fields in place, and below it the pieces the scene holds. With an assets
-- folder the pictures themselves are drawn; without one each is a labelled
-- box, which is enough to look at the layout.
--
--   luajit tools/content/sheet.lua MAPS_DIR OUT_DIR [ASSETS_DIR]
--
-- Writes OUT_DIR/L01.svg .. OUT_DIR/L07.svg (open them in a browser).
local toolDir = arg[0]:match("^(.*)/[^/]*$") or "."
package.path = toolDir .. "/?.lua;" .. package.path
local validator = require("validator")
local resources = require("resources")

local mapsDir, outDir, assets = arg[1], arg[2], arg[3]
if not mapsDir or not outDir then
  io.stderr:write("usage: sheet.lua MAPS_DIR OUT_DIR [ASSETS_DIR]\n")
  os.exit(2)
end

local SCALE, PANEL_W, PANEL_H, LIST_H, COLS = 0.5, 512, 384, 90, 2

local function esc(s)
  return (tostring(s):gsub("&", "&amp;"):gsub("<", "&lt;"):gsub(">", "&gt;"):gsub('"', "&quot;"))
end

local function exists(path)
  local f = io.open(path, "rb")
  if f then f:close() return true end
  return false
end

local maps, faults = validator.loadModules(mapsDir)
if #faults > 0 then
  for _, f in ipairs(faults) do io.stderr:write(f .. "\n") end
  os.exit(1)
end
local res = maps.KVFMap_Resources
os.execute("mkdir -p '" .. outDir:gsub("'", "'\\''") .. "'")

-- The file of a picture when the assets hold it, else nil.
local function picture(resID)
  local file = assets and res.images[resID]
  if file and exists(assets .. "/images/" .. file) then return assets .. "/images/" .. file end
  return nil
end

local function drawRecord(out, ox, oy, resID, rec, colour, label)
  local w, h = rec.w * SCALE, rec.h * SCALE
  local x, y = ox + rec.x * SCALE - w / 2, oy + rec.y * SCALE - h / 2
  local file = picture(resID)
  if file then
    out[#out + 1] = string.format('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" href="file://%s"/>',
      x, y, w, h, esc(file))
  else
    out[#out + 1] = string.format('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" fill-opacity="0.35" stroke="%s"/>',
      x, y, w, h, colour, colour)
    out[#out + 1] = string.format('<text x="%.1f" y="%.1f" font-size="8" fill="#000">%s</text>', x + 2, y + 9, esc(label))
  end
end

local function piecesOf(actors)
  local list = {}
  for _, a in ipairs(resources.sortedKeys(actors)) do
    local rec = actors[a]
    if a:match("^ZOM") then list[#list + 1] = a .. " " .. tostring(rec.id)
    elseif a:match("^COL") then list[#list + 1] = a .. " (" .. tostring(rec.noSlots) .. " slots)"
    elseif a:match("^CAT") then list[#list + 1] = a .. " " .. tostring(rec.id)
    elseif a == "MNG" then
      local g = {}
      for _, game in ipairs(rec.games or {}) do g[#g + 1] = game.id .. (game.lock and " (locked)" or "") end
      list[#list + 1] = "MNG " .. table.concat(g, ", ")
    elseif a == "CKG" then list[#list + 1] = "CKG " .. tostring(rec.recipeID)
    elseif a:match("^HO[NSFT]$") then list[#list + 1] = a end
  end
  return list
end

local written = 0
for _, loc in ipairs(validator.LOCATIONS) do
  local map = maps["KVFMap_" .. loc]
  local ids = resources.sortedKeys(map.scenes)
  local rows = math.ceil(#ids / COLS)
  local width, height = COLS * (PANEL_W + 20) + 20, rows * (PANEL_H + LIST_H + 40) + 50
  local out = { string.format('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif">',
    width, height), string.format('<rect width="%d" height="%d" fill="#fafafa"/>', width, height),
    string.format('<text x="20" y="30" font-size="20">%s, %s</text>', loc, esc(map.name)) }
  for i, sid in ipairs(ids) do
    local scene = map.scenes[sid]
    local actors = scene.actors
    local ox = 20 + ((i - 1) % COLS) * (PANEL_W + 20)
    local oy = 50 + math.floor((i - 1) / COLS) * (PANEL_H + LIST_H + 40)
    local prefix = loc .. "_" .. sid .. "_"
    out[#out + 1] = string.format('<text x="%d" y="%d" font-size="13">%s %s</text>', ox, oy + 14, sid, esc(scene.name))
    oy = oy + 20
    out[#out + 1] = string.format('<rect x="%d" y="%d" width="%d" height="%d" fill="#ccc" stroke="#333"/>', ox, oy, PANEL_W, PANEL_H)
    local bg = picture(prefix .. "BGD__Background")
    if bg then
      out[#out + 1] = string.format('<image x="%d" y="%d" width="%d" height="%d" href="file://%s"/>', ox, oy, PANEL_W, PANEL_H, esc(bg))
    end
    for _, rec in ipairs(actors.FGD and actors.FGD.images or {}) do
      local label = rec.id .. (rec.visible == false and " (hidden)" or "")
      drawRecord(out, ox, oy, prefix .. "FGD__" .. rec.id, rec, rec.visible == false and "#88a" or "#36c", label)
    end
    for _, a in ipairs(resources.sortedKeys(actors)) do
      if a:match("^COL%d$") or a:match("^CAT%d$") then
        for _, rec in ipairs(actors[a].images or {}) do
          local skip = rec.id == "result" or rec.id == "AP" or rec.id:find("___", 1, true)
          if not skip then
            drawRecord(out, ox, oy, prefix .. a .. "__" .. rec.id, rec, a:match("^COL") and "#2a2" or "#e80",
              a .. " " .. (a:match("^CAT") and tostring(actors[a].id) or rec.id))
          end
        end
      end
    end
    local hst = actors.HST or {}
    for _, rec in ipairs(hst.images or {}) do
      local on = hst.activeFields and hst.activeFields[rec.id]
      local w, h = rec.w * SCALE, rec.h * SCALE
      out[#out + 1] = string.format('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="none" stroke="#c00"%s/>',
        ox + rec.x * SCALE - w / 2, oy + rec.y * SCALE - h / 2, w, h, on and "" or ' stroke-dasharray="4 3"')
      out[#out + 1] = string.format('<text x="%.1f" y="%.1f" font-size="8" fill="#c00">%s</text>',
        ox + rec.x * SCALE - w / 2 + 2, oy + rec.y * SCALE + h / 2 - 3, esc(rec.id))
    end
    local list = piecesOf(actors)
    for j, line in ipairs(list) do
      out[#out + 1] = string.format('<text x="%d" y="%d" font-size="11">%s</text>', ox + (j > 6 and 260 or 0),
        oy + PANEL_H + 14 + ((j - 1) % 6) * 13, esc(line))
    end
  end
  out[#out + 1] = "</svg>\n"
  local f = assert(io.open(outDir .. "/" .. loc .. ".svg", "wb"))
  f:write(table.concat(out, "\n"))
  f:close()
  written = written + 1
end
print(("sheet: %d contact sheets in %s%s"):format(written, outDir, assets and "" or " (layout only: no assets given)"))
