-- Stand-in until the pop-ups are written: an empty layout that shows nothing.
KVFPopUps = {}

function KVFPopUps:new()
  local layout = KVFLayout:new()
  function layout:showPopUp() end
  return layout
end
