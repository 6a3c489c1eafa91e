-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGameDifferences = {}

function KVFMiniGameDifferences:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "differences"
  return game
end
