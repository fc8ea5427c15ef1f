// The fixture of the frame's GUI tests: a frame whose program directory is
// the runnable tree (cores/refcore.so), scripts compiled by OlvenComp into a
// temporary folder, every modal dialog answered by a hook that records what
// it was asked, and bounded waits that pump the GUI thread's events.
#ifndef OLVEN_TESTS_SIMULATOR_GUI_FRAMEFIXTURE_H
#define OLVEN_TESTS_SIMULATOR_GUI_FRAMEFIXTURE_H

#include "SimulatorFrame.h"

#include "../compiler_front/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/modalhook.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// A message box as the user would have seen it.
struct cShownBox {
    std::string caption;
    bool bTitleShown = false; // the caption appears as the window's title
    std::string text;
    long style = 0;
    bool hasParent = false;
};

// Answers every modal dialog without showing it: message boxes with OK
// (recorded), file dialogs with the path set here, or Cancel without one.
class cDialogAnswerer : public wxModalDialogHook {
public:
    cDialogAnswerer() { Register(); }
    ~cDialogAnswerer() override { Unregister(); }

    std::vector<cShownBox> boxes;
    std::string sOpenPath;
    int nFileDialogs = 0;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles `body` (after the include of refcore.ovs, and with debug
    // information unless told otherwise) as name.ovs and returns the path of
    // name.olven; fails the test when OlvenComp does.
    std::string Compile(const std::string& name, const std::string& body, bool debugInfo = true);
    // Compiles and loads; fails the test when the frame has nothing loaded.
    void CompileAndLoad(const std::string& name, const std::string& body, bool debugInfo = true);
    // Compiles a copy of examples/name.ovs; returns the path of name.olven.
    std::string CompileExample(const std::string& name);

    // Writes name.ovs and compiles it.
    std::string CompileScript(const std::string& name, const std::string& text);

    // Pumps the GUI thread's events until `done` holds or `limit` has
    // passed.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Until the worker's end notice has been handled.
    bool WaitForRunEnd();

    // Sends the command of a tool (or an accelerator) to the frame, then
    // waits until a Step it started has returned and been finished, as it is
    // at once on an idle machine.
    void Press(int toolId);
    // Only sends the command: for a Step that does not return.
    void PressWithoutWaiting(int toolId);
    // Scrolls the thumbnail column to the thumbnail at `position` and clicks
    // its picture, as the user does.
    void ClickThumbnail(size_t position);

    // Lets the frame draw, then saves what the screen shows of it as a PNG
    // picture of that name in the test's build folder.
    void SaveScreenshot(const std::string& name);

    // Every part of the frame where the layout puts it, for the client size
    // the frame has, with the Mixer on and Demo off.
    void ExpectLaidOut() const;

    std::string Status() const;
    float Variable(const std::string& name) const;
    // The text of the variable grid cell.
    std::string GridCell(int row, int column) const;

    cSimulatorFrame* frame = nullptr;
    cTempDir folder;
    cDialogAnswerer dialogs;
};

// The runnable tree's folder, ending with "/".
std::string BinDir();

// A script of `count` registers r0, r1, ... of width x height, and nothing
// else.
std::string RegistersScript(int count, int width, int height);

#endif
