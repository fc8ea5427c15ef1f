// The stops of the simulation as the plug-ins see them: a stop ends the
// waits in progress and nothing later. Calls that begin after it, by a
// Step, a Walk or the next run, wait as usual; no start has to come first.
#ifndef OLVEN_PLUGINS_STOPGENERATION_H
#define OLVEN_PLUGINS_STOPGENERATION_H

#include <atomic>
#include <cstdint>

// Counts the stops. Stop is called by the stop entry points, from any
// thread at any time; Begin by the thread inside Olven_Do as an operation
// starts. Nothing else writes or reads the count.
class StopGeneration
{
public:
    // Held by one operation on its own thread: tells whether a stop has
    // come since the operation began.
    class Ticket
    {
    public:
        bool Stopped() const { return generation_->load() != seen_; }

    private:
        friend class StopGeneration;
        Ticket(const std::atomic<std::uint64_t>& generation, std::uint64_t seen)
            : generation_(&generation), seen_(seen)
        {
        }
        const std::atomic<std::uint64_t>* generation_;
        std::uint64_t seen_;
    };

    void Stop() { generation_.fetch_add(1); }
    Ticket Begin() const { return Ticket(generation_, generation_.load()); }

private:
    std::atomic<std::uint64_t> generation_{0};
};

#endif
