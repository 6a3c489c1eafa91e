/*
 * Runs one shared refill thread over a locked list of buffered sources. addSource registers a
 * source, starts the thread on first use unless shutdown has run, and signals a pass. Each pass
 * refills every listed source under the list lock, so removeSource, which takes the same lock,
 * waits for a pass in progress. shutdown sets both flags, wakes the thread and joins it.
 */
#include "audio/ThrumDecoderThread.h"

#include <algorithm>
#include <cstdlib>

#include "audio/ThrumShutdown.h"
#include "audio/ThrumSource.h"

namespace THRUM {

BufferedAudioSourceThread& BufferedAudioSourceThread::getInstance() {
  // Never destroyed: sources may leave it while the process ends.
  static BufferedAudioSourceThread* instance = new BufferedAudioSourceThread();
  return *instance;
}

bool BufferedAudioSourceThread::addSource(BufferedAudioSource* source) {
  RScopedLock lock(listLock_);
  if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) return false;
  sources_.push_back(source);
  if (!thread_.joinable() && !shutDown_) {
    registerShutdownAtExit();
    thread_ = std::thread([this] { run(); });
  }
  wake_.signal();
  return true;
}

bool BufferedAudioSourceThread::removeSource(BufferedAudioSource* source) {
  RScopedLock lock(listLock_);
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it != sources_.end()) sources_.erase(it);
  return true;
}

void BufferedAudioSourceThread::shutdown() {
  {
    RScopedLock lock(listLock_);
    shutDown_ = true;
  }
  stopRequested_ = true;
  wake_.signal();
  if (thread_.joinable()) thread_.join();
}

void BufferedAudioSourceThread::run() {
  // The thread first waits for a signal; addSource signals right after starting it, so a first
  // pass follows.
  wake_.wait();
  while (!stopRequested_) {
    ++passes_;
    {
      RScopedLock lock(listLock_);
      for (BufferedAudioSource* source : sources_) {
        if (stopRequested_) break;
        source->refill(scratch_);
      }
    }
    wake_.wait();
  }
}

}  // namespace THRUM
