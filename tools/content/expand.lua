-- Expands the content sources into the game's data modules and the media
-- manifest.
--
--   luajit tools/content/expand.lua CONTENT_DIR OUT_DIR
--
-- Writes OUT_DIR/kvf/Maps/KVFMap_Resources.lua, KVFMap_ZAZ.lua and
-- KVFMap_L01.lua .. KVFMap_L07.lua (each sets one global table whose
-- __index is itself), and OUT_DIR/media-manifest.tsv (see content/README.md).
-- The same sources always give the same bytes.
local toolDir = arg[0]:match("^(.*)/[^/]*$") or "."
package.path = toolDir .. "/?.lua;" .. package.path
local serialize = require("serialize")
local resources = require("resources")

local function fail(msg)
  io.stderr:write("expand: " .. msg .. "\n")
  os.exit(1)
end

local contentDir, outDir = arg[1], arg[2]
if not contentDir or not outDir then fail("usage: expand.lua CONTENT_DIR OUT_DIR") end
package.path = contentDir .. "/?.lua;" .. package.path

local ok, err = pcall(function()
  local built = resources.build(contentDir)
  local mapsDir = outDir .. "/kvf/Maps"
  os.execute("mkdir -p '" .. mapsDir:gsub("'", "'\\''") .. "'")
  local function put(path, text)
    -- Written beside the target and renamed, so a failed run never leaves
    -- half a module behind.
    local tmp = path .. ".tmp"
    local f = assert(io.open(tmp, "wb"))
    assert(f:write(text))
    assert(f:close())
    assert(os.rename(tmp, path))
  end
  for _, m in ipairs(built.modules) do
    put(mapsDir .. "/" .. m.name .. ".lua", serialize.module(m.name, m.value))
  end
  put(outDir .. "/media-manifest.tsv", built.manifest)
end)
if not ok then fail(tostring(err)) end
