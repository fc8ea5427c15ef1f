// A stop that lands inside a grab before its wait for the frame has begun
// (the fake escapi holds doCapture until the stop is in) ends the grab all
// the same; one that came before the grab began leaves it alone.
#include "FakeEscapi.h"
#include "WebcamPluginApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

namespace {

constexpr float kUntouched = -12345.0f;

// doCapture held on the grabbing thread until the test lets it go.
struct HeldCapture {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool let = false;
};

HeldCapture gHeld;

void HoldCapture()
{
    std::unique_lock<std::mutex> lock(gHeld.mutex);
    gHeld.holding = true;
    gHeld.changed.notify_all();
    gHeld.changed.wait(lock, [] { return gHeld.let; });
}

bool AwaitHeldCapture()
{
    std::unique_lock<std::mutex> lock(gHeld.mutex);
    return gHeld.changed.wait_for(lock, std::chrono::seconds(5), [] { return gHeld.holding; });
}

void LetCapture()
{
    std::lock_guard<std::mutex> lock(gHeld.mutex);
    gHeld.let = true;
    gHeld.changed.notify_all();
}

class WebcamStopGapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(api.Do, nullptr);
        FakeEscapiControlProc control = nullptr;
        BindByName(LoadForTests(FAKE_ESCAPI_PATH), "FakeEscapiControl", control);
        ASSERT_NE(control, nullptr);
        fake = control();
        api.Open();
        *fake = FakeEscapiState{};
        fake->frame = {0x00000001};
        ASSERT_EQ(api.OpenCamera(1, 1), 0);
    }
    void TearDown() override { api.Close(); }

    // A grab of the sum on a thread of its own, held in doCapture.
    std::future<void> BeginHeldGrab()
    {
        {
            std::lock_guard<std::mutex> lock(gHeld.mutex);
            gHeld.holding = false;
            gHeld.let = false;
        }
        fake->onCapture = HoldCapture;
        return std::async(std::launch::async, [this] { api.Do(1, sum.data(), nullptr, nullptr, nullptr); });
    }

    const WebcamPluginApi& api = WebcamPluginApi::Get();
    FakeEscapiState* fake = nullptr;
    std::vector<float> sum = std::vector<float>(1, kUntouched);
};

} // namespace

TEST_F(WebcamStopGapTest, AStopWhileTheCaptureIsAskedForEndsTheGrab)
{
    fake->pollsBeforeDone = INT_MAX; // a camera that never delivers
    std::future<void> grab = BeginHeldGrab();
    ASSERT_TRUE(AwaitHeldCapture()) << "the grab never asked for a frame";
    api.StopThreadRun();
    LetCapture();
    EXPECT_EQ(grab.wait_for(std::chrono::seconds(1)), std::future_status::ready)
        << "the grab still waits a second after a stop that came before its wait";
    grab.get();
    EXPECT_EQ(sum[0], kUntouched);
}

TEST_F(WebcamStopGapTest, AStopBeforeTheGrabBeganLeavesItAlone)
{
    api.StopThreadRun();
    api.StopSimRun();
    fake->pollsBeforeDone = 3;
    std::future<void> grab = BeginHeldGrab();
    ASSERT_TRUE(AwaitHeldCapture()) << "the grab never asked for a frame";
    LetCapture();
    grab.get();
    EXPECT_EQ(sum[0], 1.0f) << "an earlier stop ended the grab";
}
