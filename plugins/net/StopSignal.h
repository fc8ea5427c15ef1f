// The stops of the simulation, which may come from any thread while another
// is inside Olven_Do. A stop ends the operation in progress wherever in it
// it lands, inside QClient as well, and nothing that begins later (see
// StopGeneration).
#ifndef OLVEN_PLUGINS_NET_STOPSIGNAL_H
#define OLVEN_PLUGINS_NET_STOPSIGNAL_H

#include <cstdint>
#include <mutex>

#include "QClient.h"
#include "StopGeneration.h"

class StopSignal {
 public:
  // What one operation holds, on the thread inside Olven_Do: its own ticket,
  // and QClient's stop count when it began, which it hands to the library's
  // calls so that their waits end on any stop after the operation began.
  struct Mark {
    StopGeneration::Ticket ticket;
    std::uint64_t libraryStops;
    bool Stopped() const { return ticket.Stopped(); }
  };

  // Olven_Open, which the core calls while no run is going: QClient's
  // InterruptWaits and StopCount, either of them null when it lacks them.
  void Bind(QClientInterruptWaitsProc interruptWaits, QClientStopCountProc stopCount);
  // The stop entry points, from any thread.
  void Stop();
  // The thread inside Olven_Do, as an operation begins.
  Mark Begin();

 private:
  // Held while a stop is counted here and in QClient, and while an operation
  // reads both counts: an operation sees a stop in both or in neither, so a
  // stop that QClient counts for the operation also ends the plug-in's own
  // checks, and the other way round.
  std::mutex mutex_;
  StopGeneration generation_;
  QClientInterruptWaitsProc interruptWaits_ = nullptr;
  QClientStopCountProc stopCount_ = nullptr;
};

#endif
