-- A window test whose file raises before its own quit: the runner still
-- ends at once with a failure (instead of running frames until the test's
-- time limit).
KAMOSim.openWindow("uncaught error", 64, 48)
error("fails before the test's own quit")
KAMOTestSim.pushQuit()
