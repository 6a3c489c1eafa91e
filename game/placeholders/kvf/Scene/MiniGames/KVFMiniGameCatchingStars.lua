-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGameCatchingStars = {}

function KVFMiniGameCatchingStars:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "catchingStars"
  return game
end
