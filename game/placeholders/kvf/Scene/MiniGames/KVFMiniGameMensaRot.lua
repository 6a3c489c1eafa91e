-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGameMensaRot = {}

function KVFMiniGameMensaRot:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "mensaRot"
  return game
end
