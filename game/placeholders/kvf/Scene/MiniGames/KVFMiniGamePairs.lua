-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGamePairs = {}

function KVFMiniGamePairs:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "pairs"
  return game
end
