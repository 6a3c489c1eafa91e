-- An uncaught error must make the runner fail.
error("this script fails on purpose")
