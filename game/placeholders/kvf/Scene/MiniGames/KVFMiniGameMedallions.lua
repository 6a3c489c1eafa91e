-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGameMedallions = {}

function KVFMiniGameMedallions:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "medallions"
  return game
end
