#pragma once

// The script runner: starts exactly as the game does, then runs the Lua files
// named on its command line, in order, in that one context. registerClasses,
// when given, registers further classes after module start-up and before the
// first file (the test runner's test classes). Returns the process status
// (host_main's): the one os.exit asked for, made 1 from 0 when a file could
// not be run or a file or the frame loop raised an error no script caught.
// -h/--help and --version print and return 0 before anything starts; an
// unknown option, or no file at all, returns 2.
int kamo_runner_main(int argc, char** argv, void (*registerClasses)());
