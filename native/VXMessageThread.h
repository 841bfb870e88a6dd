#pragma once
#include <functional>

// The library's own JUCE message thread: timers and deferred calls of the production scheduler
// run on it. Started once, on first need; ended at process exit by a teardown that first runs
// the registered shutdown steps on the message thread.
namespace vxmessagethread {

void ensureStarted();
bool isRunning();
// Runs fn on the message thread and waits for it (directly when called on it): false, and fn
// not run, once the loop has ended. The caller must hold no device lock (lock order).
bool runAndWait(const std::function<void()>& fn);
// A step that must run on the message thread before it ends (deleting devices and timers).
void addShutdownStep(std::function<void()> step);

} // namespace vxmessagethread
