-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGameCatchingItems = {}

function KVFMiniGameCatchingItems:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "catchingItems"
  return game
end
