-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGameMelody = {}

function KVFMiniGameMelody:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "melody"
  return game
end
