// The scheduling of the thread that runs a simulation.
//
// A run may never end by itself, so it only ever gets ordinary time-sharing
// scheduling: a runaway program must not starve the rest of the machine,
// not even when the simulator runs with the rights to ask for real-time
// scheduling.
#ifndef OLVEN_SIMULATOR_RUNPRIORITY_H
#define OLVEN_SIMULATOR_RUNPRIORITY_H

enum class eRunPriority {
    Highest, // the lowest nice value the system grants the thread
    Lowest   // idle scheduling, or else the highest nice value
};

// Applies the priority to the calling thread only. Whatever the system
// refuses leaves the thread as it was.
void ApplyRunPriority(eRunPriority priority);

#endif
