-- File-system functions in a temporary folder: paths, existence, folders
-- made and listed, copy, rename and delete (with the refusals that protect
-- data and the symbolic links deletion must not follow), and a zip archive
-- mounted, listed and read.
local support = dofile("data/support.lua")
local FS = KAMOFileSystem
local dir, cleanup = support.sandbox()
-- A folder beside the sandbox, for links that point out of it.
local outside = dir:sub(1, -2) .. "-outside/"
assert(lfs.mkdir(outside))
local function cleanupOutside() assert(os.execute("rm -rf '" .. outside .. "'") == 0) end

local function sorted(list)
  if not list then return nil end
  table.sort(list)
  return table.concat(list, ",")
end

local function isLink(path) return lfs.symlinkattributes(path, "mode") == "link" end

-- Every function below leaves the working directory where it was.
local function unmoved(label) check_eq(FS.getWorkingDirectory(), dir, label .. " keeps the working directory") end

-- The cases run in order, each working on the folders and files the cases
-- before it made.

test("the class starts in the sandbox as its working directory", function()
  check_eq(FS.getClassName(), "KAMOFileSystem")
  check_eq(FS.getWorkingDirectory(), dir)
end)

test("paths resolve against the layer's working directory", function()
  check_eq(FS.getAbsoluteFilePath("a/../b\\c.txt"), dir .. "b/c.txt")
  check_eq(FS.getAbsoluteFilePath("/x//y"), "/x/y")
  check_eq(FS.getAbsoluteDirectoryPath("a"), dir .. "a/")
  check_eq(FS.getRelativePath(dir .. "a/b.txt"), "a/b.txt")
  check_eq(FS.getRelativePath("a/b.txt"), "a/b.txt")
end)

test("folders are made and files found", function()
  FS.affirmPath("tree/deep/deeper")
  FS.affirmPath("tree/deep")  -- existing folders are no error
  check(FS.checkPathExists("tree/deep/deeper"))
  support.write(dir .. "tree/top.txt", "top")
  support.write(dir .. "tree/deep/mid.txt", "mid")
  support.write(dir .. "tree/deep/deeper/low.bin", "low\0low")
  local existence = {
    -- path, checkFileExists, checkPathExists
    { "tree/top.txt", true, false },
    { "tree/deep", false, true },
    { "tree/missing", false, false },
    { "", false, true },  -- the working directory itself
  }
  for _, case in ipairs(existence) do
    check_eq(FS.checkFileExists(case[1]), case[2], "checkFileExists " .. case[1])
    check_eq(FS.checkPathExists(case[1]), case[3], "checkPathExists " .. case[1])
  end
end)

test("listings of a given folder or of the working directory, by kind", function()
  check_eq(sorted(FS.listFiles("tree")), "top.txt")
  check_eq(sorted(FS.listDirectories("tree")), "deep")
  check_eq(sorted(FS.listDirectories()), "tree")
  check_eq(select("#", FS.listFiles("tree/missing")), 0, "a folder that does not exist lists nothing")
  check_eq(select("#", FS.listDirectories("tree/top.txt")), 0, "nor does a file")
  unmoved("listing")
  check(FS.setWorkingDirectory("tree"))
  check_eq(sorted(FS.listFiles()), "top.txt")
  check_eq(FS.setWorkingDirectory("missing"), false)
  check_eq(FS.getWorkingDirectory(), dir .. "tree/", "a failed change stays")
  check(FS.setWorkingDirectory(".."))
  unmoved("moving back")
end)

-- Copies: a file, a whole folder, and the copies that would destroy data.
test("copies of a file and of a folder; the copies that would destroy data are refused", function()
  check(FS.copy("tree/top.txt", "copies/top copy.txt"))
  check_eq(support.read(dir .. "copies/top copy.txt"), "top")
  check(FS.copy("tree", "copies/tree"))
  check_eq(sorted(FS.listFiles("copies/tree/deep")), "mid.txt")
  check_eq(support.read(dir .. "copies/tree/deep/deeper/low.bin"), "low\0low")
  check_eq(FS.copy("tree/nothing", "copies/nothing"), false)
  unmoved("copying")
  local refusals = {
    { "tree/top.txt", "tree/top.txt" },
    { "tree/top.txt", dir .. "tree/deep/../top.txt" },
    { "tree", "tree/deep/inside" },
    { "tree", "tree/new" },
    { "tree/deep", "tree/deep" },
  }
  for _, case in ipairs(refusals) do
    local text, copied = support.logged(FS.copy, case[1], case[2])
    check_eq(copied, false, case[1] .. " -> " .. case[2])
    check(text:find("FILESYSTEM: copy of '" .. case[1] .. "' to '" .. case[2] .. "' refused", 1, true), text)
  end
  check_eq(support.read(dir .. "tree/top.txt"), "top", "a copy onto itself keeps the file")
  check_eq(FS.checkPathExists("tree/new"), false, "nothing is made for a refused copy")
  check_eq(sorted(FS.listDirectories("tree/deep")), "deeper")
end)

-- Symbolic links: a copy through a link into the source is refused; links
-- inside a copied folder stay links.
test("a copy through a link into the source is refused; links inside a copied folder stay links", function()
  assert(lfs.link(dir .. "tree", dir .. "tree-link", true))
  local _, copied = support.logged(FS.copy, "tree", "tree-link/deep/again")
  check_eq(copied, false, "a copy into the source reached through a link")
  check_eq(select(2, support.logged(FS.copy, "tree-link/top.txt", "tree/top.txt")), false, "the same file by another path")
  assert(lfs.link("../top.txt", dir .. "tree/deep/up.txt", true))
  check(FS.copy("tree", "linked-copy"))
  check(isLink(dir .. "linked-copy/deep/up.txt"), "the link is copied as a link")
  check_eq(support.read(dir .. "linked-copy/deep/up.txt"), "top")
end)

test("rename moves files only", function()
  support.write(dir .. "old.txt", "data")
  check(FS.rename("old.txt", "new.txt"))
  check_eq(support.read(dir .. "new.txt"), "data")
  check_eq(FS.checkFileExists("old.txt"), false)
  check_eq(FS.rename("copies", "renamed"), false, "folders are not renamed")
  check_eq(FS.rename("missing.txt", "other.txt"), false)
end)

test("deleteFile is true whenever no file is left; a folder is left alone", function()
  check(FS.deleteFile("new.txt"))
  check_eq(FS.checkFileExists("new.txt"), false)
  check(FS.deleteFile("missing.txt"))
  check(FS.deleteFile("copies"))
  check(FS.checkPathExists("copies"), "deleteFile of a folder deletes nothing")
end)

-- deleteDirectory: empty folders go, full ones only when recursive, and
-- links are removed without being entered.
test("deleteDirectory: empty folders go, full ones only when recursive, links are not entered", function()
  FS.affirmPath("empty")
  check(FS.deleteDirectory("empty"))
  check_eq(FS.checkPathExists("empty"), false)
  check(FS.deleteDirectory("missing"))
  check(FS.deleteDirectory("tree/top.txt"), "a file is nothing to delete")
  check(FS.checkFileExists("tree/top.txt"))
  check_eq(FS.deleteDirectory("copies"), false)
  check(FS.checkFileExists("copies/tree/deep/mid.txt"), "not recursive: everything stays")
  support.write(outside .. "precious.txt", "keep me")
  assert(lfs.link(outside, dir .. "copies/tree/deep/outside", true))
  assert(lfs.link(outside, dir .. "to-outside", true))
  check(FS.deleteDirectory("copies", true))
  check_eq(FS.checkPathExists("copies"), false)
  check(FS.deleteDirectory("to-outside", true), "a link named as the folder")
  check_eq(lfs.symlinkattributes(dir .. "to-outside"), nil, "the link is removed")
  check_eq(support.read(outside .. "precious.txt"), "keep me", "what links point to stays")
  unmoved("deleting")
end)

-- A zip archive mounted as a folder: found, listed, read, read-only, copied
-- out, and unmounted.
test("a zip archive mounted as a folder is found, listed, read, read-only, copied out and unmounted", function()
  support.write(dir .. "readme.txt", "Read me.")
  FS.affirmPath("pack/levels")
  support.write(dir .. "pack/levels/one.map", string.rep("tiles ", 100))
  support.shell(dir, "zip -q -r assets.zip readme.txt pack && rm -r pack readme.txt")
  check_eq(FS.mountVirtualDirectory("assets", "missing.zip"), false)
  check(FS.mountVirtualDirectory("assets", "assets.zip"))
  check(FS.checkFileExists("assets/readme.txt"))
  check(FS.checkPathExists("assets/pack/levels"))
  check_eq(sorted(FS.listFiles("assets")), "readme.txt")
  check_eq(sorted(FS.listDirectories("assets")), "pack")
  check(sorted(FS.listDirectories()):find("assets", 1, true), "the mount shows in its parent's listing")
  local b = KAMODataBuffer.new()
  check(b:load("assets/pack/levels/one.map"))
  check_eq(b:getString(), string.rep("tiles ", 100))
  check_eq(b:save("assets/new.txt"), false, "archives are read-only")
  check_eq(FS.deleteFile("assets/readme.txt"), false)
  check_eq(FS.rename("assets/readme.txt", "out.txt"), false)
  check(FS.copy("assets/pack", "unpacked"))
  check_eq(support.read(dir .. "unpacked/levels/one.map"), string.rep("tiles ", 100))
  check(FS.setWorkingDirectory("assets/pack"))
  check_eq(sorted(FS.listDirectories()), "levels")
  check(FS.setWorkingDirectory(dir))
  check(FS.mountVirtualDirectory("assets"))
  check_eq(FS.checkFileExists("assets/readme.txt"), false, "unmounted")
  unmoved("mounting")
end)

cleanupOutside()
cleanup()
