-- The game starts as a player sees it: the publisher's logo, the title
-- picture uncovered from below as the interface group loads, the studio logo,
-- and the director told that the interface group is there.
waitUntil(function() return find("tandro") end, 1, "the publisher's logo")
local x, y = find("tandro")
check(x == 512 and y == 384, "the publisher's logo is centred")
check(not jit.status(), "the game runs its scripts interpreted")
if (os.getenv("PULSE_SERVER") or "") ~= "" then check(KVFAudio.isInitialised, "the sound output opened on the null sink") end

waitUntil(function()
  local p = KVFAssets:getProgress()
  return p and p >= 0.5
end, 30, "half of the interface group")
check(find("cover") and find("bg"), "the cover and the picture under it")
screenshot("splash_half_way")

waitUntil(function() return KVFAssets.allLoaded end, 60, "the whole interface group")
check(KVFAssets:getImage("POP_BGD__Curtain"), "the interface group's pictures are in the catalogue")
check(KVFAssets:getFont("Leander"), "the fonts are loaded")
wait(0.6) -- the studio logo fades in over 0.5 s
screenshot("splash_loaded")

waitUntil(function() return KVFUserLoader.isInitialised end, 10, "the director to hear of the interface group")
quit(0)
