// Registers every test class for the test runner.
#include "tests/support/KAMOTestSupport.h"

#include "tests/support/KAMOTestAudio.h"
#include "tests/support/KAMOTestFiles.h"
#include "tests/support/KAMOTestGame.h"
#include "tests/support/KAMOTestHost.h"
#include "tests/support/KAMOTestObject.h"
#include "tests/support/KAMOTestSim.h"
#include "tests/support/KAMOTestSingleton.h"
#include "tests/support/KAMOTestTask.h"
#include "tests/support/KAMOTestText.h"

void kamo_register_test_support() {
  // Registers classes in the current context: factory classes for instances scripts make,
  // singleton classes for the context's one instance.
  kamo_register_factory_class<KAMOTestObject>();
  kamo_register_singleton_class<KAMOTestSingleton>();
  // Besides the sim singleton, this also registers the test renderable, action, node and particle
  // plugin factories.
  kamo_register_sim_test_classes();
  kamo_register_audio_test_classes();
  kamo_register_game_test_classes();
  kamo_register_text_test_classes();
  kamo_register_singleton_class<KAMOTestFiles>();
  kamo_register_singleton_class<KAMOTestHost>();
  kamo_register_factory_class<KAMOTestTask>();
}
