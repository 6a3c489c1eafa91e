-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGameSteps = {}

function KVFMiniGameSteps:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "steps"
  return game
end
