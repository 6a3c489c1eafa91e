-- Shared by the scripts of this folder: writes the line the test checks for
-- afterwards, and leaves the file open and unflushed, so only an orderly end
-- of the process keeps it.
Written = io.open(os.getenv("KAMO_EXIT_TEST_FILE"), "w")
Written:write("written before the end\n")
