// The plug-in against a fake escapi.so placed beside this test program, the
// folder where the plug-in looks for its capture library first.
#include "FakeEscapi.h"
#include "WebcamPluginApi.h"
#include "support/WaitFor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

// Sizes too large to allocate must come back as a failed open, also under
// AddressSanitizer and ThreadSanitizer, whose allocators would otherwise stop
// the program.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

using Calls = std::vector<std::string>;

// A value no conversion produces; outputs are filled with it so that any write shows.
constexpr float kUntouched = -12345.0f;

class WebcamPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops every test when the plug-in could not be bound.
        ASSERT_NE(api.Do, nullptr);
        FakeEscapiControlProc control = nullptr;
        // The test binds the fake's control entry points from the file the plug-in also finds
        // beside this program, so both reach one FakeEscapiState.
        void* library = LoadForTests(FAKE_ESCAPI_PATH);
        BindByName(library, "FakeEscapiControl", control);
        BindByName(library, "FakeEscapiPolls", polls);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(polls, nullptr);
        fake = control();
        // Close then Open leaves the plug-in freshly closed whatever an earlier test did, and
        // StartSimRun puts it where a run would. The fake's state is reset only after these calls,
        // so anything they recorded is dropped and each test starts with default answers.
        api.Close();
        api.Open();
        api.StartSimRun();  // as a run would
        *fake = FakeEscapiState{};
    }

    void TearDown() override
    {
        api.Close();
        api.Open();
    }

    // Calls made to the fake since the last TakeCalls.
    Calls TakeCalls()
    {
        Calls calls;
        // Swapping hands over the record and leaves the fake's list empty for what follows.
        calls.swap(fake->calls);
        return calls;
    }

    static std::vector<float> Plane(size_t size) { return std::vector<float>(size, kUntouched); }

    int Grab(int operation, std::vector<float>& a, std::vector<float>& b, std::vector<float>& c)
    {
        // Code 0 opens with width and height pointers, as OpenCamera does. Codes 1 to 4 grab into
        // one or three float arrays, as the conversion cases show: sum, rgb, grey and rgb scaled.
        // The fourth pointer is passed as null.
        return api.Do(operation, a.data(), b.data(), c.data(), nullptr);
    }

    const WebcamPluginApi& api = WebcamPluginApi::Get();
    FakeEscapiState* fake = nullptr;
    FakeEscapiPollsProc polls = nullptr;
};

TEST_F(WebcamPluginTest, OpenTruncatesTheSizeAndSetsUpDeviceZero)
{
    // 2.9 x 3.99 is truncated to 2 x 3. Opening asks for the version, calls initCOM and reads the
    // device count before it sets up device 0.
    EXPECT_EQ(api.OpenCamera(2.9f, 3.99f), 0);
    EXPECT_EQ(TakeCalls(), (Calls{"ESCAPIDLLVersion", "initCOM", "countCaptureDevices", "initCapture(0, 2x3)"}));
    ASSERT_NE(fake->params, nullptr);
    EXPECT_NE(fake->params->buffer, nullptr);
    EXPECT_EQ(fake->params->width, 2);
    EXPECT_EQ(fake->params->height, 3);
}

// expected holds as many values as planes; the rest of the array is never compared.
struct ConversionCase {
    const char* name;
    uint32_t pixel;
    int operation;
    int planes;  // output arrays the operation writes
    float expected[3];
};

void PrintTo(const ConversionCase& c, std::ostream* out)
{
    *out << c.name;
}

class WebcamConversionTest : public WebcamPluginTest,
                             public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(WebcamConversionTest, OnePixelGivesTheExpectedValues)
{
    const ConversionCase& c = GetParam();
    fake->frame = {c.pixel};
    ASSERT_EQ(api.OpenCamera(1, 1), 0);
    std::vector<float> planes[3] = {Plane(2), Plane(2), Plane(2)};

    // A grab answers -1 even when it wrote its frame, so the result is judged by the arrays.
    EXPECT_EQ(Grab(c.operation, planes[0], planes[1], planes[2]), -1);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A 1 x 1 capture writes only element 0 of each two-element array, so element 1 must stay
        // untouched, as must every array past c.planes.
        EXPECT_EQ(planes[i][0], i < c.planes ? c.expected[i] : kUntouched);
        EXPECT_EQ(planes[i][1], kUntouched);
    }
}

// From 0x00FF8040, with red 255, green 128 and blue 64: Sum is 447, Grey is 447 / 3 x 0.390625 =
// 58.203125, and RgbScaled gives each sample x 0.390625. A sum of 1 gives 1 / 3 x 0.390625. The
// top byte never enters any value.
INSTANTIATE_TEST_SUITE_P(
    PixelWords, WebcamConversionTest,
    ::testing::Values(
        ConversionCase{"Sum", 0x00FF8040, 1, 1, {447.0f}},
        ConversionCase{"Rgb", 0x00FF8040, 2, 3, {255.0f, 128.0f, 64.0f}},
        ConversionCase{"Grey", 0x00FF8040, 3, 1, {58.203125f}},
        ConversionCase{"RgbScaled", 0x00FF8040, 4, 3, {99.609375f, 50.0f, 25.0f}},
        // Grey is worked out in double and rounded to float once; in float
        // throughout, a sum of 1 would come out as 0.13020834.
        ConversionCase{"GreyRoundsOnce", 0x00000001, 3, 1, {0.1302083283662796f}},
        ConversionCase{"TopByteIgnoredInSum", 0xFF000000, 1, 1, {0.0f}},
        ConversionCase{"TopByteIgnoredInRgb", 0xFF000000, 2, 3, {0.0f, 0.0f, 0.0f}},
        ConversionCase{"TopByteIgnoredInGrey", 0xFF000000, 3, 1, {0.0f}},
        ConversionCase{"TopByteIgnoredInRgbScaled", 0xFF000000, 4, 3, {0.0f, 0.0f, 0.0f}},
        ConversionCase{"TopByteBesideColour", 0xAB102030, 2, 3, {16.0f, 32.0f, 48.0f}}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST_F(WebcamPluginTest, GrabWritesExactlyWidthTimesHeightElementsInPixelOrder)
{
    constexpr size_t kPixels = 320 * 240;
    constexpr size_t kBeyond = 64;
    for (uint32_t k = 0; k < kPixels; ++k)
        fake->frame.push_back((k * 2654435761u) & 0x00FFFFFF);
    ASSERT_EQ(api.OpenCamera(320, 240), 0);
    // The 64 words past the frame in each array catch any write beyond width x height.
    std::vector<float> red = Plane(kPixels + kBeyond), green = Plane(kPixels + kBeyond),
                       blue = Plane(kPixels + kBeyond);

    EXPECT_EQ(Grab(2, red, green, blue), -1);

    size_t wrong = 0;
    // Mismatches are counted rather than checked one by one, so a wrong frame gives one failure
    // instead of 76800.
    for (size_t k = 0; k < kPixels; ++k) {
        const uint32_t pixel = fake->frame[k];
        wrong += red[k] != static_cast<float>(pixel >> 16) ||
                 green[k] != static_cast<float>((pixel >> 8) & 0xFF) ||
                 blue[k] != static_cast<float>(pixel & 0xFF);
    }
    EXPECT_EQ(wrong, 0u);
    for (size_t k = kPixels; k < kPixels + kBeyond; ++k)
        EXPECT_TRUE(red[k] == kUntouched && green[k] == kUntouched && blue[k] == kUntouched) << k;
}

TEST_F(WebcamPluginTest, SecondOpenFailsAndKeepsTheFirstCapture)
{
    ASSERT_EQ(api.OpenCamera(2, 3), 0);
    const uint32_t* buffer = fake->params->buffer;
    TakeCalls();

    // A second open while one is open answers -1 and does not reach the library at all.
    EXPECT_EQ(api.OpenCamera(5, 4), -1);

    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(fake->params->buffer, buffer);
    EXPECT_EQ(fake->params->width, 2);
    EXPECT_EQ(fake->params->height, 3);
    fake->frame = {0x00010101};
    std::vector<float> sum = Plane(20), unused = Plane(1);
    // The 20-element array shows that the 2 x 3 size is still in force. 0x00010101 sums to 3 in
    // elements 0 to 5, and element 6 stays untouched.
    EXPECT_EQ(Grab(1, sum, unused, unused), -1);
    EXPECT_EQ(sum[5], 3.0f);
    EXPECT_EQ(sum[6], kUntouched);
}

TEST_F(WebcamPluginTest, OperationCodesOutsideZeroToFourDoNothing)
{
    // Out-of-range codes are tried both before and after an open.
    for (bool open : {false, true}) {
        if (open) {
            ASSERT_EQ(api.OpenCamera(2, 2), 0);
        }
        TakeCalls();
        for (int operation : {5, 6, -1, 100, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(operation);
            std::vector<float> a = Plane(4), b = Plane(4), c = Plane(4);
            EXPECT_EQ(Grab(operation, a, b, c), -1);
            EXPECT_EQ(TakeCalls(), Calls{});
            EXPECT_EQ(a, Plane(4));
            EXPECT_EQ(b, Plane(4));
            EXPECT_EQ(c, Plane(4));
        }
    }
}

TEST_F(WebcamPluginTest, GrabWhileClosedTouchesNothing)
{
    for (int operation = 1; operation <= 4; ++operation) {
        SCOPED_TRACE(operation);
        std::vector<float> a = Plane(4), b = Plane(4), c = Plane(4);
        // While closed, no grab code calls the library or writes an array.
        EXPECT_EQ(Grab(operation, a, b, c), -1);
        EXPECT_EQ(TakeCalls(), Calls{});
        EXPECT_EQ(a, Plane(4));
    }
}

TEST_F(WebcamPluginTest, GrabWithAMissingOutputCapturesNothing)
{
    ASSERT_EQ(api.OpenCamera(1, 1), 0);
    TakeCalls();
    std::vector<float> a = Plane(1), b = Plane(1);
    // Each call leaves out an array its operation writes to. The plug-in turns it down before
    // asking for a frame, so no call is recorded.
    EXPECT_EQ(api.Do(1, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(api.Do(2, a.data(), b.data(), nullptr, nullptr), -1);
    EXPECT_EQ(api.Do(4, a.data(), nullptr, b.data(), nullptr), -1);
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(a, Plane(1));
    EXPECT_EQ(b, Plane(1));
}

TEST_F(WebcamPluginTest, GrabPollsUntilTheFrameIsDone)
{
    fake->frame = {0x00010203};
    // Five answers of 0, then one of 1: one doCapture and six isCaptureDone calls, with the words
    // 1, 2 and 3 landing only on the last.
    fake->pollsBeforeDone = 5;
    ASSERT_EQ(api.OpenCamera(1, 1), 0);
    TakeCalls();
    std::vector<float> red = Plane(1), green = Plane(1), blue = Plane(1);

    EXPECT_EQ(Grab(2, red, green, blue), -1);

    Calls expected{"doCapture(0)"};
    expected.insert(expected.end(), 6, "isCaptureDone(0)");
    EXPECT_EQ(TakeCalls(), expected);
    EXPECT_EQ(red[0], 1.0f);
    EXPECT_EQ(green[0], 2.0f);
    EXPECT_EQ(blue[0], 3.0f);
}

TEST_F(WebcamPluginTest, FailedInitCaptureIsTriedOnceMore)
{
    struct Case {
        int failures;
        int initCalls;
    };
    // With one failure, the second try succeeds. With two, the second try also fails and no third
    // follows, yet the open still answers 0.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 2}}) {
        SCOPED_TRACE(c.failures);
        fake->initFailures = c.failures;
        TakeCalls();
        ASSERT_EQ(api.OpenCamera(1, 1), 0);
        const Calls calls = TakeCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "initCapture(0, 1x1)"), c.initCalls);
        // Open even when the set-up never succeeded: grabs still ask for frames.
        std::vector<float> sum = Plane(1), unused = Plane(1);
        EXPECT_EQ(Grab(1, sum, unused, unused), -1);
        EXPECT_EQ(TakeCalls(), (Calls{"doCapture(0)", "isCaptureDone(0)"}));
        // Closing ends each round, so the next open is not refused as a second open.
        api.Close();
    }
}

TEST_F(WebcamPluginTest, UnusableLibraryLeavesThePluginClosed)
{
    struct Case {
        const char* name;
        int version;
        int devices;
    };
    // Versions on either side of ESCAPI_VERSION, no device and a negative count each end the open
    // before initCapture.
    for (const Case c : {Case{"old version", 0x199, 1}, Case{"newer version", 0x201, 1},
                         Case{"no device", ESCAPI_VERSION, 0}, Case{"negative count", ESCAPI_VERSION, -1}}) {
        SCOPED_TRACE(c.name);
        fake->version = c.version;
        fake->devices = c.devices;
        EXPECT_EQ(api.OpenCamera(2, 2), -1);
        EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "initCapture(0, 2x2)"), 0);
        TakeCalls();
        std::vector<float> sum = Plane(4), unused = Plane(1);
        // The grab records no calls, which shows the plug-in stayed closed.
        EXPECT_EQ(Grab(1, sum, unused, unused), -1);
        EXPECT_EQ(TakeCalls(), Calls{});
        EXPECT_EQ(sum, Plane(4));
    }
    // Still closed, so a later open with a usable library succeeds.
    *fake = FakeEscapiState{};
    EXPECT_EQ(api.OpenCamera(2, 2), 0);
}

TEST_F(WebcamPluginTest, UnusableSizesFailBeforeTheLibraryIsTouched)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float width;
        float height;
    };
    // The cases are negative, NaN and infinite sizes, a width of 3e9 beyond int, and 1e9 x 1e9,
    // whose pixel count is too large to allocate. All of them must fail before any call to the
    // library.
    for (const Case c : {Case{-1, 3}, Case{3, -2}, Case{-1, -1}, Case{nan, 1}, Case{1, inf},
                         Case{-inf, 1}, Case{3e9f, 1}, Case{1e9f, 1e9f}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(api.OpenCamera(c.width, c.height), -1);
        EXPECT_EQ(TakeCalls(), Calls{});
    }
    float one = 1;
    // A missing width or height pointer fails the same way.
    EXPECT_EQ(api.Do(0, nullptr, &one, nullptr, nullptr), -1);
    EXPECT_EQ(api.Do(0, &one, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeCalls(), Calls{});
    // None of the failures left the plug-in open, so a usable size still opens.
    EXPECT_EQ(api.OpenCamera(1, 1), 0);
}

TEST_F(WebcamPluginTest, ZeroSizedCaptureWritesNothing)
{
    // 0.5 truncates to 0. A 0 x 7 capture is still set up, but a grab writes nothing.
    ASSERT_EQ(api.OpenCamera(0.5f, 7), 0);
    EXPECT_EQ(TakeCalls().back(), "initCapture(0, 0x7)");
    std::vector<float> sum = Plane(2), unused = Plane(1);
    EXPECT_EQ(Grab(1, sum, unused, unused), -1);
    EXPECT_EQ(sum, Plane(2));
}

TEST_F(WebcamPluginTest, CloseReleasesAndAReopenSetsUpAgain)
{
    // Closing while closed answers 0 and calls nothing.
    EXPECT_EQ(api.Close(), 0);  // closed: nothing to do
    EXPECT_EQ(TakeCalls(), Calls{});

    ASSERT_EQ(api.OpenCamera(2, 2), 0);
    EXPECT_EQ(api.Close(), 0);
    TakeCalls();
    std::vector<float> sum = Plane(3), unused = Plane(1);
    EXPECT_EQ(Grab(1, sum, unused, unused), -1);
    // After a close, grabs no longer reach the library.
    EXPECT_EQ(TakeCalls(), Calls{});

    fake->frame = {0x00000102};
    ASSERT_EQ(api.OpenCamera(3, 1), 0);
    // A reopen repeats the whole set-up sequence. 0x102 sums to 1 + 2 = 3 in each of the three
    // pixels.
    EXPECT_EQ(TakeCalls(), (Calls{"ESCAPIDLLVersion", "initCOM", "countCaptureDevices", "initCapture(0, 3x1)"}));
    EXPECT_EQ(Grab(1, sum, unused, unused), -1);
    EXPECT_EQ(sum, (std::vector<float>{3, 3, 3}));
}

TEST_F(WebcamPluginTest, OlvenOpenClosesInEveryStateAndTheNextOpenStartsAfresh)
{
    EXPECT_EQ(api.Open(), 0);
    ASSERT_EQ(api.OpenCamera(2, 1), 0);
    // Olven_Open answers 0 both when closed and when open, and afterwards grabs do nothing.
    EXPECT_EQ(api.Open(), 0);
    TakeCalls();
    std::vector<float> sum = Plane(2), unused = Plane(1);
    EXPECT_EQ(Grab(1, sum, unused, unused), -1);
    EXPECT_EQ(TakeCalls(), Calls{});

    // Forgotten, not closed: the next open sets up a new capture.
    fake->frame = {0x00000005};
    ASSERT_EQ(api.OpenCamera(1, 1), 0);
    EXPECT_EQ(Grab(1, sum, unused, unused), -1);
    EXPECT_EQ(sum[0], 5.0f);
    // Only the one pixel of the 1 x 1 capture is written, so the earlier 2 x 1 size is no longer
    // in force.
    EXPECT_EQ(sum[1], kUntouched);
}

TEST_F(WebcamPluginTest, StopFromAnotherThreadEndsAGrabWaitingForItsFrameAndNothingLater)
{
    fake->frame = {0x00000001};
    ASSERT_EQ(api.OpenCamera(1, 1), 0);
    for (void (*stop)() : {api.StopThreadRun, api.StopSimRun}) {
        // INT_MAX answers of 0, so the grab on the other thread keeps polling until it is stopped.
        fake->pollsBeforeDone = INT_MAX;  // a camera that never delivers
        std::vector<float> sum = Plane(1), unused = Plane(1);
        std::atomic<bool> returned{false};
        const long pollsBefore = polls();
        std::thread grab([&] {
            EXPECT_EQ(Grab(1, sum, unused, unused), -1);
            returned = true;
        });
        // A few polls of the camera: the grab waits for its frame.
        EXPECT_TRUE(WaitUntil([&] { return polls() > pollsBefore + 2; })) << "the grab never polled the camera";
        EXPECT_FALSE(returned.load());
        // StopUntilReturned is given the stop entry point and the flag that the grab thread sets
        // when it returns.
        StopUntilReturned(stop, returned, "a grab waiting for its frame");
        grab.join();
        // A stopped grab writes nothing into its array.
        EXPECT_EQ(sum[0], kUntouched);

        // A grab after the stop, by a Step as well as by the next run,
        // waits for its frame: no start comes before a Step.
        fake->pollsBeforeDone = 3;
        // Three polls of 0, then done: the stop did not carry over, so this grab waits and
        // delivers 1.
        EXPECT_EQ(Grab(1, sum, unused, unused), -1);
        EXPECT_EQ(sum[0], 1.0f);
    }
}

TEST_F(WebcamPluginTest, StopsWhileNoGrabWaitsLeaveTheNextGrabsAlone)
{
    // The end of every run stops the plug-in, and a Reload opens it again.
    fake->frame = {0x00000002};
    ASSERT_EQ(api.OpenCamera(1, 1), 0);
    // Both stops come while no grab is in progress.
    api.StopThreadRun();
    api.StopSimRun();
    fake->pollsBeforeDone = 3;
    std::vector<float> sum = Plane(1), unused = Plane(1);
    EXPECT_EQ(Grab(1, sum, unused, unused), -1);
    EXPECT_EQ(sum[0], 2.0f);

    api.Close();
    api.Open();
    ASSERT_EQ(api.OpenCamera(1, 1), 0);
    sum = Plane(1);
    EXPECT_EQ(Grab(1, sum, unused, unused), -1);
    // After Close, Open and a new open, the frame still reaches the array.
    EXPECT_EQ(sum[0], 2.0f);
}

TEST_F(WebcamPluginTest, StartAndStopEntryPointsLeaveAFrameThatIsThereAlone)
{
    const auto runAll = [this] {
        api.StartSimRun();
        api.StartThreadRun();
        api.StopThreadRun();
        api.StopSimRun();
    };
    // While closed, the start and stop entry points call nothing, and neither does the grab after
    // them.
    runAll();
    std::vector<float> sum = Plane(1), unused = Plane(1);
    EXPECT_EQ(Grab(1, sum, unused, unused), -1);
    EXPECT_EQ(TakeCalls(), Calls{});

    fake->frame = {0x00000001};
    ASSERT_EQ(api.OpenCamera(1, 1), 0);
    TakeCalls();
    runAll();
    // Once open, they still leave the library alone, and the next grab delivers its frame.
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(Grab(1, sum, unused, unused), -1);
    EXPECT_EQ(sum[0], 1.0f);
}

}  // namespace
