#pragma once

// Module start-up of the audio classes: affirms the audio system's singleton
// and registers the script classes in the current context. The output itself
// is opened by KAMOThrumSystem.initialize and shut down at exit.
void registerAudioClasses();
