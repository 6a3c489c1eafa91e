#pragma once

// The script runner: starts exactly as the game does, then runs the Lua files
// named on its command line, in order, in that one context. registerClasses,
// when given, registers further classes after module start-up and before the
// first file (the test runner's test classes). Returns the process status:
// 0 only when every file ran without an uncaught error.
int kamo_runner_main(int argc, char** argv, void (*registerClasses)());
