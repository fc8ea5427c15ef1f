// Handing window work from the worker to the GUI thread, and ending a worker
// that waits for it.
#include "GuiRequestChannel.h"
#include "HeadlessRunHost.h"
#include "MarshalledRunHost.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Stands in for the GUI thread's event queue: the worker's wake-up posts a
// serve, the test thread performs it when it chooses.
class cGuiQueue {
public:
    void Post()
    {
        std::lock_guard<std::mutex> lock(m);
        ++posted;
        cv.notify_all();
    }
    // A worker that never posts can be neither joined nor left behind: the
    // program ends with a message once the bound has passed.
    void WaitForPost()
    {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, kEvidenceBound, [this] { return posted > 0; })) {
            std::fprintf(stderr, "the worker's request posted no serve within %lld ms\n",
                         static_cast<long long>(kEvidenceBound.count()));
            std::abort();
        }
        --posted;
    }

private:
    std::mutex m;
    std::condition_variable cv;
    int posted = 0;
};

} // namespace

TEST(GuiRequestChannelTest, RequestRunsOnTheGuiThreadWhileTheWorkerWaits)
{
    cGuiQueue gui;
    cGuiRequestChannel channel([&gui] { gui.Post(); });
    std::atomic<bool> returned{false};
    std::thread::id ranOn;
    bool answer = false;
    bool servingDuringTheRequest = false;
    std::thread worker([&] {
        answer = channel.Call([&] {
            ranOn = std::this_thread::get_id();
            servingDuringTheRequest = channel.IsServing();
        });
        returned = true;
    });
    gui.WaitForPost();
    EXPECT_FALSE(returned);
    EXPECT_FALSE(channel.IsServing());
    channel.ServePending();
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // The GUI thread may draw everything while it serves: the worker waits.
    EXPECT_TRUE(servingDuringTheRequest);
    EXPECT_FALSE(channel.IsServing());
}

TEST(GuiRequestChannelTest, CancelDropsARequestThatHasNotBegun)
{
    cGuiQueue gui;
    cGuiRequestChannel channel([&gui] { gui.Post(); });
    bool ran = false;
    bool answer = true;
    std::thread worker([&] { answer = channel.Call([&] { ran = true; }); });
    gui.WaitForPost();
    channel.Cancel();
    worker.join();
    channel.ServePending(); // the posted serve arrives late and finds nothing
    EXPECT_FALSE(answer);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(channel.Call([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(GuiRequestChannelTest, CancelFromInsideTheRequestReleasesTheWorker)
{
    // A modal box runs a nested event loop; Stop pressed there ends the
    // worker while the GUI thread is still inside the worker's request.
    cGuiQueue gui;
    cGuiRequestChannel channel([&gui] { gui.Post(); });
    std::thread worker;
    std::atomic<bool> workerDone{false};
    worker = std::thread([&] {
        channel.Call([&] {
            channel.Cancel();
            EXPECT_TRUE(WaitUntil([&] { return workerDone.load(); })) << "the cancel did not release the worker";
        });
        workerDone = true;
    });
    gui.WaitForPost();
    channel.ServePending(); // returns only once the worker was released
    worker.join();
    EXPECT_TRUE(workerDone);
}

TEST(GuiRequestChannelTest, MarshalledHostForwardsEveryEffect)
{
    cGuiQueue gui;
    cGuiRequestChannel channel([&gui] { gui.Post(); });
    cHeadlessRunHost guiHost;
    cMarshalledRunHost workerHost(channel, guiHost);
    std::thread worker([&] {
        workerHost.ShowRuntimeError(4, true);
        workerHost.RedrawRegister(5, 2);
        workerHost.ServeInterrupt(SetSlider, 3);
        workerHost.ShowReset();
    });
    for (int i = 0; i < 4; ++i) {
        gui.WaitForPost();
        channel.ServePending();
    }
    worker.join();
    EXPECT_EQ(guiHost.runtimeErrors, std::vector<int32_t>{4});
    EXPECT_EQ(guiHost.redrawnRegisters, std::vector<int32_t>{2});
    ASSERT_EQ(guiHost.interrupts.size(), 1u);
    EXPECT_EQ(guiHost.interrupts[0].argument, 3);
    EXPECT_EQ(guiHost.resets, 1);
}
