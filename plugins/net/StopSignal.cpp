/*
 * Keeps the plug-in's stop generation and QClient's stop count in step under one mutex.
 */
#include "StopSignal.h"

void StopSignal::Bind(QClientInterruptWaitsProc interruptWaits, QClientStopCountProc stopCount) {
  const std::lock_guard<std::mutex> lock(mutex_);
  interruptWaits_ = interruptWaits;
  stopCount_ = stopCount;
}

void StopSignal::Stop() {
  const std::lock_guard<std::mutex> lock(mutex_);
  generation_.Stop();
  // Called inside the lock, so no Begin sees one count advanced without the other.
  if (interruptWaits_ != nullptr) interruptWaits_();
}

StopSignal::Mark StopSignal::Begin() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return Mark{generation_.Begin(), stopCount_ != nullptr ? stopCount_() : 0};
}
