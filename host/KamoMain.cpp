// The script runner for engine users: the engine's classes alone.
#include "host/KamoRunner.h"

int main(int argc, char** argv) { return kamo_runner_main(argc, argv, nullptr); }
