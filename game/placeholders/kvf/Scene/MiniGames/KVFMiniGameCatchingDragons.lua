-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGameCatchingDragons = {}

function KVFMiniGameCatchingDragons:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "catchingDragons"
  return game
end
