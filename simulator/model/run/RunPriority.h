// The scheduling of the thread that runs a simulation.
//
// A run may never end by itself, so it only ever gets ordinary time-sharing
// scheduling: a runaway program must not starve the rest of the machine,
// not even when the simulator runs with the rights to ask for real-time
// scheduling. Nor may the machine starve a stopped run: the GUI thread
// waits for a stopped worker to return, and a worker under idle scheduling
// on busy cores can go without a time slice for a minute and more. The
// lowest priority is therefore the highest nice value, which the scheduler
// still serves in every round.
#ifndef OLVEN_SIMULATOR_RUNPRIORITY_H
#define OLVEN_SIMULATOR_RUNPRIORITY_H

enum class eRunPriority {
    Highest, // the lowest nice value the system grants the thread
    Lowest   // the highest nice value
};

// Applies the priority to the calling thread only. Whatever the system
// refuses leaves the thread as it was.
void ApplyRunPriority(eRunPriority priority);

#endif
