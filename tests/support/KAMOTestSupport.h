#pragma once

// Registers every test class in the current context: the test runner's
// registration hook, and the benchmarks' set-up. One test singleton per
// subsystem; a stand-in goes when the engine's own script API for it lands.
void kamo_register_test_support();
