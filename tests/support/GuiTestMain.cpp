// Runs a GUI test program inside an initialised wxWidgets application, on the
// display named by DISPLAY. Listing the tests needs no display, so the build
// can discover them anywhere.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

class cTestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};

// A toolkit assertion would open a dialog and wait for a click; here it
// fails the running test instead.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wxWidgets assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

// A simulator frame serves its variables on a socket in the runtime folder.
// Each test process gets a folder of its own, so that parallel test programs
// never meet each other's server nor the user's own simulator.
std::string gRuntimeFolder;

void RemoveRuntimeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(gRuntimeFolder, ignored);
}

void UsePrivateRuntimeFolder()
{
    char pattern[] = "/tmp/olven-gui-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    gRuntimeFolder = pattern;
    setenv("XDG_RUNTIME_DIR", pattern, 1);
    // Registered before any server starts, so it runs after the server's own
    // clean-up at exit.
    std::atexit(RemoveRuntimeFolder);
}

// When many test programs start at once, the toolkit's first connection to
// the display now and then fails although the display is up; a short wait
// and a new attempt succeed.
bool StartToolkit(int& argc, char** argv)
{
    constexpr int kAttempts = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            wxMilliSleep(200);
        wxApp::SetInstance(new cTestApp);
        if (wxEntryStart(argc, argv))
            return true;
    }
    return false;
}

bool OnlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Read before InitGoogleTest, which takes its own flags out of argv.
    const bool onlyListing = OnlyListing(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (onlyListing)
        return RUN_ALL_TESTS();

    UsePrivateRuntimeFolder();
    // The accessibility bridge talks to a session bus that a test display
    // does not have, and can stall the toolkit's start waiting for it.
    setenv("NO_AT_BRIDGE", "1", 1);
    wxSetAssertHandler(FailOnAssert);
    if (!StartToolkit(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start the GUI toolkit (is DISPLAY set?)\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
