// Our capture library, bound by name as the plug-in binds it, with the
// sources that need no camera: the test pattern and a PPM still picture.
#include "BindByName.h"
#include "escapi.h"
#include "support/FiguresMeasurable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The library's entry points as plain function pointers, filled by name from the built library
// rather than linked, so the tests reach it the same way the plug-in does.
struct EscapiApi : EscapiEntryPoints {
    static const EscapiApi& Get()
    {
        // A function-local static, so the library is opened and bound only on the first call, and
        // the same table serves every later test.
        static const EscapiApi api = Load();
        return api;
    }

private:
    static EscapiApi Load()
    {
        EscapiApi api{};
        void* library = LoadForTests(OLVEN_ESCAPI_LIBRARY);
        // On a failed load every pointer stays null; SetUp then stops each test at its check of
        // ESCAPIDLLVersion.
        if (!library)
            return api;
        BindByName(library, "countCaptureDevices", api.countCaptureDevices);
        BindByName(library, "initCapture", api.initCapture);
        BindByName(library, "deinitCapture", api.deinitCapture);
        BindByName(library, "doCapture", api.doCapture);
        BindByName(library, "isCaptureDone", api.isCaptureDone);
        BindByName(library, "initCOM", api.initCOM);
        BindByName(library, "getCaptureDeviceName", api.getCaptureDeviceName);
        BindByName(library, "ESCAPIDLLVersion", api.ESCAPIDLLVersion);
        return api;
    }
};

// A capture buffer and its parameters, as a caller of the library keeps them.
struct Capture {
    // pixels is declared before params, so it is built first and params can take its data pointer;
    // resizing pixels afterwards would leave params pointing at freed memory. One word beyond
    // width x height is filled with kSentinel like the rest, so a write past the frame shows up.
    // The product is taken in size_t, so it does not overflow int.
    Capture(int width, int height)
        : pixels(static_cast<size_t>(width) * static_cast<size_t>(height) + 1, kSentinel),
          params{pixels.data(), width, height}
    {
    }
    static constexpr uint32_t kSentinel = 0x5A5A5A5A;
    std::vector<uint32_t> pixels;  // one word more than the frame, to see overruns
    CaptureParams params;
};

class EscapiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(api.ESCAPIDLLVersion, nullptr);
        // mkdtemp replaces the X's in place with a unique name and creates the folder; every file
        // of the test is written there.
        char pattern[] = "/tmp/olven-escapi-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        sDirectory = pattern;
    }

    void TearDown() override
    {
        // Ends any capture a test left behind, so the next test's initCapture starts from nothing.
        api.deinitCapture(0);
        unsetenv("OLVEN_CAMERA");
        for (const std::string& file : sFiles)
            unlink(file.c_str());
        // rmdir removes only an empty folder, which is why each recorded file is unlinked first. A
        // path recorded twice, when a name is written twice, just fails its second unlink.
        rmdir(sDirectory.c_str());
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = sDirectory + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed to the library.
        std::ofstream(path, std::ios::binary) << bytes;
        sFiles.push_back(path);
        return path;
    }

    // The library takes its source from OLVEN_CAMERA, "pattern" or the path of a PPM file as these
    // tests set it; the last argument overwrites any earlier setting.
    static void UseCamera(const std::string& setting) { setenv("OLVEN_CAMERA", setting.c_str(), 1); }

    void CaptureFrame(Capture& capture)
    {
        // No wait loop: for these sources a frame is expected to be complete as soon as doCapture
        // returns.
        api.doCapture(0);
        EXPECT_NE(api.isCaptureDone(0), 0);
        EXPECT_EQ(capture.pixels.back(), Capture::kSentinel);
    }

    const EscapiApi& api = EscapiApi::Get();
    std::string sDirectory;
    std::vector<std::string> sFiles;
};

TEST_F(EscapiTest, AnswersVersion0x200)
{
    EXPECT_EQ(api.ESCAPIDLLVersion(), 0x200);
}

TEST_F(EscapiTest, WithoutSettingOrCameraThereIsNoDevice)
{
    // A real camera would count as a device, so the expectation of zero holds only on a machine
    // without one.
    if (access("/dev/video0", F_OK) == 0)
        GTEST_SKIP() << "this machine has a video device";
    unsetenv("OLVEN_CAMERA");
    EXPECT_EQ(api.countCaptureDevices(), 0);
    Capture capture(2, 2);
    // initCapture answers 0 when there is nothing to set up.
    EXPECT_EQ(api.initCapture(0, &capture.params), 0);
}

TEST_F(EscapiTest, PatternMovesFromFrameToFrame)
{
    UseCamera("pattern");
    ASSERT_EQ(api.countCaptureDevices(), 1);
    Capture capture(64, 32);
    ASSERT_NE(api.initCapture(0, &capture.params), 0);

    // Frame 0: red = 4x, green = 8y, blue on checkerboard squares with
    // (x + 32) / 16 + y / 16 odd; the top byte is set and carries no colour.
    CaptureFrame(capture);
    // Row-major: pixel (x, y) is word y * 64 + x.
    const auto at = [&](int x, int y) { return capture.pixels[static_cast<size_t>(y * 64 + x)]; };
    // Worked from the rule above. At (16, 0) red is 4 x 16 = 0x40, and (16 + 32) / 16 + 0 = 3 is
    // odd, so blue is 0xFF. At (63, 31) red is 252 = 0xFC and green 248 = 0xF8, and 5 + 1 = 6 is
    // even, so there is no blue.
    EXPECT_EQ(at(0, 0), 0xFF000000u);
    EXPECT_EQ(at(16, 0), 0xFF4000FFu);
    EXPECT_EQ(at(63, 31), 0xFFFCF800u);
    EXPECT_EQ(at(20, 17), 0xFF508800u);

    // Frame 1: the red ramp slides by 8, the squares one pixel to the right.
    CaptureFrame(capture);
    // The squares use (x - 1 + 32) / 16. At (0, 0) that is 31 / 16 = 1, odd, so blue is on with
    // red 0 + 8. At (16, 0) 47 / 16 = 2 is even, with red 64 + 8 = 0x48. At (17, 0) blue is back,
    // with red 68 + 8 = 0x4C.
    EXPECT_EQ(at(0, 0), 0xFF0800FFu);
    EXPECT_EQ(at(16, 0), 0xFF480000u);
    EXPECT_EQ(at(17, 0), 0xFF4C00FFu);
}

constexpr char kPpm2x2[] =
    "P6\n# four colours\n2 2\n255\n"
    "\xFF\x00\x00"
    "\x00\xFF\x00"
    "\x00\x00\xFF"
    "\x10\x20\x30";

TEST_F(EscapiTest, PpmStillIsDeliveredAtEverySize)
{
    // sizeof - 1 drops the terminating NUL. The length is passed because the samples contain zero
    // bytes, which would end the string early if it were read as a C string.
    UseCamera(WriteFile("still.ppm", std::string(kPpm2x2, sizeof kPpm2x2 - 1)));
    ASSERT_EQ(api.countCaptureDevices(), 1);

    struct Case {
        int width;
        int height;
        std::vector<uint32_t> expected;
    };
    const uint32_t r = 0xFFFF0000, g = 0xFF00FF00, b = 0xFF0000FF, m = 0xFF102030;
    // Each picture pixel is spread over the capture. 4 x 2 doubles every column, 1 x 1 keeps only
    // the top-left red, and 3 x 1 takes red, red, green from the top row.
    for (const Case& c : {Case{2, 2, {r, g, b, m}},
                          Case{4, 2, {r, r, g, g, b, b, m, m}},
                          Case{1, 1, {r}},
                          Case{3, 1, {r, r, g}}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Capture capture(c.width, c.height);
        ASSERT_NE(api.initCapture(0, &capture.params), 0);
        CaptureFrame(capture);
        // CaptureFrame has already checked the sentinel word; dropping it lets the whole frame be
        // compared with the expected list.
        capture.pixels.pop_back();
        EXPECT_EQ(capture.pixels, c.expected);
    }
}

TEST_F(EscapiTest, BadPpmFilesGiveNoDevice)
{
    // Three bytes: one pixel at 8 bits a sample, half of one at 16 bits.
    const std::string pixel(3, '\x7F');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"magic only", "P6"},
        {"ascii pixmap", "P3\n1 1\n255\n1 2 3\n"},
        {"maxval 0", "P6\n1 1\n0\n" + pixel},
        {"maxval 65536", "P6\n1 1\n65536\n" + pixel + pixel},
        {"16-bit samples cut short", "P6\n1 1\n65535\n" + pixel},
        {"digit after the magic", "P63 2\n255\n" + pixel + pixel},
        {"truncated samples", "P6\n2 2\n255\n" + pixel + pixel + pixel},
        {"zero width", "P6\n0 1\n255\n"},
        {"negative height", "P6\n1 -1\n255\n" + pixel},
        {"huge width", "P6\n99999999999999999999 1\n255\n" + pixel},
        {"too wide", "P6\n16385 1\n255\n" + pixel},
        {"no space after maxval", "P6\n1 1\n255"},
        {"text for width", "P6\nwide 1\n255\n" + pixel},
        {"comment swallows header", "P6 # 1 1 255\n"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].name);
        // Each case gets its own file name, and every file is recorded for TearDown.
        UseCamera(WriteFile("bad" + std::to_string(i) + ".ppm", cases[i].bytes));
        EXPECT_EQ(api.countCaptureDevices(), 0);
        Capture capture(1, 1);
        EXPECT_EQ(api.initCapture(0, &capture.params), 0);
    }
    // A path that does not exist, the scratch folder itself, and /dev/zero, whose zero bytes never
    // begin with a P6 magic.
    for (const std::string& path : {sDirectory + "/missing.ppm", sDirectory, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        UseCamera(path);
        EXPECT_EQ(api.countCaptureDevices(), 0);
    }
}

TEST_F(EscapiTest, PpmOfOtherDepthsIsScaledToEightBits)
{
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t expected;
    };
    // Lengths are given because the samples contain zero bytes. The expected words match scaling
    // by 255 / maxval, rounded to nearest: 32768 x 255 / 65535 and 2048 x 255 / 4095 are both
    // about 127.5 and give 0x80, 1 of 4095 gives 0, and 7 x 255 / 15 = 119 = 0x77. Samples above
    // maxval, 0xFF and 0x10 against 15, come out as 255.
    const Case cases[] = {
        // 16 bits a sample, high byte first: 65535, 32768 and 0.
        {"16-bit", std::string("P6\n1 1\n65535\n\xFF\xFF\x80\x00\x00\x00", 19), 0xFFFF8000},
        {"12-bit", std::string("P6\n1 1\n4095\n\x0F\xFF\x08\x00\x00\x01", 18), 0xFFFF8000},
        {"4-bit", std::string("P6\n1 1\n15\n\x0F\x07\x00", 13), 0xFFFF7700},
        {"samples above the maximum", std::string("P6\n1 1\n15\n\xFF\x10\x00", 13), 0xFFFFFF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseCamera(WriteFile("deep.ppm", c.bytes));
        ASSERT_EQ(api.countCaptureDevices(), 1);
        Capture capture(1, 1);
        ASSERT_NE(api.initCapture(0, &capture.params), 0);
        CaptureFrame(capture);
        EXPECT_EQ(capture.pixels[0], c.expected);
    }
}

size_t PeakResidentKiB()
{
    // Linux reports the peak resident set of the process as the "VmHWM:" line, in kB.
    std::ifstream status("/proc/self/status");
    std::string key;
    size_t kib = 0;
    // Reads the first word of each line and skips the rest of it until the key matches; if no line
    // matches, kib stays 0.
    while (status >> key && key != "VmHWM:")
        status.ignore(1 << 20, '\n');
    status >> kib;
    return kib;
}

TEST_F(EscapiTest, LargePpmIsReadOnceAndNeverHeldTwice)
{
    // 24 MiB of samples, 16 bits each: the picture they make is 12 MiB.
    constexpr int kWidth = 4096;
    constexpr int kHeight = 1024;
    std::string bytes = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n65535\n";
    // 6 bytes a pixel, three 16-bit samples: 4096 x 1024 x 6 = 24 MiB.
    bytes.append(size_t{kWidth} * kHeight * 6, '\x7F');
    UseCamera(WriteFile("large.ppm", bytes));
    // Releases the test's own copy, so it does not count against the measured peak.
    bytes = std::string();
    // Writing 5 to clear_refs resets the peak resident size, so VmHWM from here on covers only the
    // library's work.
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const size_t before = PeakResidentKiB();
    ASSERT_EQ(api.countCaptureDevices(), 1);
    Capture capture(2, 2);
    ASSERT_NE(api.initCapture(0, &capture.params), 0);
    CaptureFrame(capture);
    // 0x7F7F x 255 / 65535 comes to 127 = 0x7F for every sample.
    EXPECT_EQ(capture.pixels[0], 0xFF7F7F7Fu);
    // The picture and one piece of the file, not the file's bytes beside it.
    if (kFiguresMeasurable) {
        // The growth must stay under 16 MiB. That leaves room for the 12 MiB picture and a piece
        // of the file, but not for the 24 MiB file held beside it.
        EXPECT_LT(PeakResidentKiB() - before, 16u * 1024u);
    }
}

TEST_F(EscapiTest, CaptureFollowsTheCallersCurrentBuffer)
{
    UseCamera(WriteFile("still.ppm", std::string(kPpm2x2, sizeof kPpm2x2 - 1)));
    Capture capture(2, 2);
    ASSERT_NE(api.initCapture(0, &capture.params), 0);

    // A replaced buffer with a new size receives the next frame.
    std::vector<uint32_t> other(2, 0);
    // As the test expects, the library takes params through the pointer given to initCapture at
    // each doCapture, so a new buffer and size take effect without another initCapture. A 1 x 2
    // capture takes column 0 of the picture: red above blue.
    capture.params = CaptureParams{other.data(), 1, 2};
    api.doCapture(0);
    EXPECT_EQ(other, (std::vector<uint32_t>{0xFFFF0000, 0xFF0000FF}));
    EXPECT_EQ(capture.pixels[0], Capture::kSentinel);

    // A dropped buffer receives nothing and does no harm.
    capture.params.buffer = nullptr;
    // With no buffer, doCapture must write nowhere and still report the frame done.
    api.doCapture(0);
    EXPECT_NE(api.isCaptureDone(0), 0);
}

TEST_F(EscapiTest, FailedSetUpEndsThePreviousCapture)
{
    UseCamera("pattern");
    Capture first(2, 2);
    ASSERT_NE(api.initCapture(0, &first.params), 0);
    // A 0 x 0 capture and a null params both fail. The doCapture below shows that a failed
    // initCapture also ends the capture set up before it.
    Capture empty(0, 0);
    EXPECT_EQ(api.initCapture(0, &empty.params), 0);
    EXPECT_EQ(api.initCapture(0, nullptr), 0);

    api.doCapture(0);
    // Five words, the 2 x 2 frame and its sentinel, none of them written.
    EXPECT_EQ(first.pixels, std::vector<uint32_t>(5, Capture::kSentinel));
}

TEST_F(EscapiTest, DeviceNameIsCutToTheCallersRoom)
{
    UseCamera("pattern");
    char name[8] = "xxxxxxx";
    // Length 0 leaves the buffer alone, and length 6 leaves room for five characters and the NUL.
    // A device index other than 0 gives the empty string.
    api.getCaptureDeviceName(0, name, 0);
    EXPECT_STREQ(name, "xxxxxxx");
    api.getCaptureDeviceName(0, name, 6);
    EXPECT_STREQ(name, "OLVEN");
    char full[64];
    api.getCaptureDeviceName(0, full, sizeof full);
    EXPECT_STREQ(full, "OLVEN test pattern");
    api.getCaptureDeviceName(1, full, sizeof full);
    EXPECT_STREQ(full, "");
}

}  // namespace
