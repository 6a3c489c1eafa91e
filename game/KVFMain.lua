-- Starts the game.
KVFEnvironment:initEngine("Mistvale. The Nightbloom", 1024, 768)
