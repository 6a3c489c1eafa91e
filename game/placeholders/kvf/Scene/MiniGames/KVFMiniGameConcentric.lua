-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGameConcentric = {}

function KVFMiniGameConcentric:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "concentric"
  return game
end
