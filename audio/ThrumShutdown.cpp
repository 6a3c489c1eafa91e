#include "audio/ThrumShutdown.h"

#include <cstdlib>
#include <mutex>

#include "audio/ThrumDecoderThread.h"
#include "audio/ThrumSystem.h"

namespace THRUM {

void shutdown() {
  // The stream first: its callback may seek a looping streamed source.
  System::shutdown();
  BufferedAudioSourceThread::getInstance().shutdown();
}

void registerShutdownAtExit() {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit([] { shutdown(); }); });
}

}  // namespace THRUM
