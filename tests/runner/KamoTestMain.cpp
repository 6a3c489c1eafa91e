// The test runner: the script runner with the test classes registered after
// module start-up. Every script test runs through it.
#include "host/KamoRunner.h"
#include "tests/support/KAMOTestSupport.h"

int main(int argc, char** argv) { return kamo_runner_main(argc, argv, &kamo_register_test_support); }
