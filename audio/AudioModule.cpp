/*
 * Registers the audio script classes, affirming the system singleton before the two factory
 * classes and the singleton class.
 */
#include "audio/AudioModule.h"

#include "audio/KAMOThrumSampleBuffer.h"
#include "audio/KAMOThrumSound.h"
#include "audio/KAMOThrumSystem.h"

void registerAudioClasses() {
  KAMOThrumSystem::Affirm();
  kamo_register_factory_class<KAMOThrumSampleBuffer>();
  kamo_register_factory_class<KAMOThrumSound>();
  kamo_register_singleton_class<KAMOThrumSystem>();
}
