-- Stand-in until this game is written: the base's empty framed window.
KVFMiniGamePuzzleGlue = {}

function KVFMiniGamePuzzleGlue:new()
  local game = KVFMiniGameBase:new()
  game.gameID = "puzzleGlue"
  return game
end
