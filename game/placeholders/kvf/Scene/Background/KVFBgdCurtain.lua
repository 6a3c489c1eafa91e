-- Stand-in until the curtain is written: an empty layout that never dims.
KVFBgdCurtain = {}

function KVFBgdCurtain:new()
  local layout = KVFLayout:new()
  function layout:showCurtain() end
  function layout:hideCurtain() end
  return layout
end
