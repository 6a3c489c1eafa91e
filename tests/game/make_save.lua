-- Writes a save with one profile into $APPDATA/Mistvale, as a player's first
-- game would leave it.
dofile("support/game.lua")
KVFEnvironment.savePath = os.getenv("APPDATA") .. "/Mistvale"
KAMOFileSystem.affirmPath(KVFEnvironment.savePath)
KVFAssets:createProfile("Tester__#1")
check(KVFAssets:writeSavedPlayers(KVFAssets.players), "the save is written")
