#pragma once

namespace THRUM {

// Stops the output stream and joins the decoder thread: a joinable thread
// left to the end of the process would end it with std::terminate.
void shutdown();
// Makes shutdown run at exit (once, however often it is called).
void registerShutdownAtExit();

}  // namespace THRUM
