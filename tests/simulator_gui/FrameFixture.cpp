/*
 * Implements the GUI test fixture. Each test gets a fresh cSimulatorFrame whose program directory
 * is the runnable tree. Scripts are compiled by running OlvenComp as a shell command into the
 * fixture's temporary folder, and the frame is driven by tool commands and synthetic mouse events
 * sent straight to its handlers. Run ends and Step completions arrive as events, so waits pump
 * pending events and yield until a condition holds or a deadline passes. TearDown destroys the
 * frame and runs idle processing so that its deferred deletion happens before the next test.
 */
#include "FrameFixture.h"

#include "CodeDisplay.h"
#include "SplashPanel.h"
#include "ThumbnailViewer.h"
#include "Variable.h"

#include <wx/app.h>
#include <wx/aui/tabmdi.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/generic/msgdlgg.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// GTK's own box leaves out a title equal to the toolkit's default caption;
// the box that wxWidgets draws itself shows every title.
bool ShowsTitle(wxDialog* dialog, const wxString& caption)
{
    return caption != wxMessageBoxCaptionStr || dynamic_cast<wxGenericMessageDialog*>(dialog) != nullptr;
}

} // namespace

// The hook returns an answer in place of showing the dialog. Message boxes are matched first, and
// any dialog of another kind gets Cancel.
int cDialogAnswerer::Enter(wxDialog* dialog)
{
    // The toolkit's own box and the one wxWidgets draws itself.
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        // Records the caption, whether it appears as the title, the message, the style flags and
        // whether the box was attached to a window.
        boxes.push_back({std::string(box->GetCaption().To8BitData()), ShowsTitle(dialog, box->GetCaption()),
                         std::string(box->GetMessage().To8BitData()), box->GetMessageDialogStyle(),
                         box->GetParent() != nullptr});
        return wxID_OK;
    }
    if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
        ++nFileDialogs;
        // Without a preset path the dialog is cancelled but still counted, so tests can check that
        // one was asked for.
        if (sOpenPath.empty()) {
            return wxID_CANCEL;
        }
        file->SetPath(sOpenPath);
        // The toolkit's chooser takes the path in asynchronously.
        for (int i = 0; i < 1000 && file->GetPath() != sOpenPath; ++i) {
            wxYield();
            wxMilliSleep(1);
        }
        return wxID_OK;
    }
    return wxID_CANCEL;
}

std::string RegistersScript(int count, int width, int height)
{
    std::string script;
    for (int i = 0; i < count; ++i) {
        // For count 2, 8 by 8, this gives "!create_reg('r0', 8, 8)\n!create_reg('r1', 8,
        // 8)\nend\n"; for count 0 it gives only "end\n".
        script += "!create_reg('r" + std::to_string(i) + "', " + std::to_string(width) + ", " + std::to_string(height)
            + ")\n";
    }
    return script + "end\n";
}

std::string BinDir()
{
    return std::string(OLVEN_BIN_DIR) + "/";
}

void FrameTest::SetUp()
{
    frame = new cSimulatorFrame("OLVEN Simulator - 0.7.1 []", wxPoint(50, 50), wxSize(800, 600));
    // Replaced right after construction so the simulation looks for cores under the runnable tree.
    frame->Simulation().sProgramDir = BinDir();
}

void FrameTest::TearDown()
{
    // The pointer is null when a test has already closed the frame itself.
    if (frame != nullptr) {
        frame->Destroy();
        frame = nullptr;
    }
    // Top-level windows are deleted when the application is next idle.
    wxTheApp->ProcessIdle();
    // Handles events queued while the windows were being destroyed.
    wxTheApp->ProcessPendingEvents();
}

// The refcore.ovs include comes first, then "!debug\n" only when debugInfo is set, then the body.
std::string FrameTest::Compile(const std::string& name, const std::string& body, bool debugInfo)
{
    // With debug information a Step is one instruction, also inside macros.
    return CompileScript(name, std::string("!include('refcore.ovs')\n") + (debugInfo ? "!debug\n" : "") + body);
}

std::string FrameTest::CompileExample(const std::string& name)
{
    // A missing example reads as nothing, so an empty script is compiled.
    std::ifstream example(std::string(OLVEN_EXAMPLES_DIR) + "/" + name + ".ovs");
    std::stringstream text;
    text << example.rdbuf();
    return CompileScript(name, text.str());
}

std::string FrameTest::CompileScript(const std::string& name, const std::string& text)
{
    std::string script = folder.Write(name + ".ovs", text);
    // Paths are single-quoted for the shell, and the compiler's output and errors go to name.log
    // in the folder. A nonzero exit is a non-fatal failure, and the .olven path is returned either
    // way.
    std::string command = "'" + BinDir() + "OlvenComp' '" + script + "' > '" + folder.WithSlash() + name + ".log' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder.WithSlash() + name + ".olven";
}

void FrameTest::CompileAndLoad(const std::string& name, const std::string& body, bool debugInfo)
{
    frame->LoadFile(Compile(name, body, debugInfo));
    // A failing ASSERT returns only from this helper; the calling test carries on.
    ASSERT_TRUE(frame->Simulation().IsLoaded());
}

bool FrameTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    // done is checked before the deadline, so a condition that holds late still counts. Each round
    // handles pending events, yields to the GUI and sleeps 1 ms.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(1);
    }
    return true;
}

bool FrameTest::WaitForRunEnd()
{
    // Uses the default 20-second limit.
    return PumpUntil([this] { return frame->bIdle; });
}

void FrameTest::Press(int toolId)
{
    PressWithoutWaiting(toolId);
    // Waits only for a Step still in progress after the command. A Step that never returns is
    // reported without stopping the test.
    if (toolId == kToolStep && frame->IsStepping()) {
        EXPECT_TRUE(PumpUntil([this] { return !frame->IsStepping(); })) << "the Step never returned";
    }
}

void FrameTest::PressWithoutWaiting(int toolId)
{
    wxCommandEvent event(wxEVT_TOOL, toolId);
    event.SetEventObject(frame->pToolBar);
    const wxToolBarToolBase* tool = frame->pToolBar->FindById(toolId);
    // A toggle tool has its state flipped first and the new state carried in the event's int, as a
    // real click does.
    if (tool != nullptr && tool->CanBeToggled()) {
        // As a click does: the tool changes state before its command.
        bool pressed = !frame->pToolBar->GetToolState(toolId);
        frame->pToolBar->ToggleTool(toolId, pressed);
        event.SetInt(pressed);
    }
    // Delivered synchronously, so the command's handler has run when this returns.
    frame->ProcessWindowEvent(event);
}

void FrameTest::ClickThumbnail(size_t position)
{
    cThumbnailViewer* column = frame->pThumbnails;
    const wxRect button = column->ButtonRect(position);
    int unitX = 0;
    int unitY = 0;
    column->GetScrollPixelsPerUnit(&unitX, &unitY);
    // Scrolls the button's top to the top of the view, in scroll units. With a unit of 0 (not
    // scrollable) it scrolls to the start, avoiding a division by zero.
    column->Scroll(0, unitY > 0 ? button.GetTop() / unitY : 0);
    const wxPoint centre = column->CalcScrolledPosition(button.GetPosition() + button.GetSize() / 2);
    // The centre is in client coordinates after the scroll; this catches a thumbnail that still
    // cannot be brought into view.
    ASSERT_TRUE(wxRect(column->GetClientSize()).Contains(centre)) << "thumbnail " << position << " out of view";
    // Down then up at the same point, sent straight to the column's handler rather than through
    // the display.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(centre);
        event.SetEventObject(column);
        column->GetEventHandler()->ProcessEvent(event);
    }
}

void FrameTest::SaveScreenshot(const std::string& name)
{
    // Gives pending paint events a chance to run before the capture.
    for (int i = 0; i < 50; ++i) {
        wxYield();
    }
    frame->Raise();
    frame->Update();
    wxRect area = frame->GetScreenRect();
    wxBitmap shot(area.width, area.height);
    {
        // The inner block releases the memory DC before the bitmap is converted, as a bitmap must
        // be deselected from a DC before it is used.
        wxMemoryDC memory(shot);
        wxScreenDC screen;
        // Copies whatever the screen shows in the frame's rectangle, including any window that
        // overlaps it.
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    std::string file = std::string(OLVEN_TEST_OUTPUT_DIR) + "/" + name;
    EXPECT_TRUE(shot.ConvertToImage().SaveFile(file, wxBITMAP_TYPE_PNG)) << file;
}

// Expected layout: a 200-pixel left column with a 70-pixel splash at its bottom, and a 300-pixel
// band along the bottom right. With a 1200x900 client area and a 30-pixel toolbar, the listing is
// at (200, 600) with width 500, the grid at x 700 and the mixer at x 900.
void FrameTest::ExpectLaidOut() const
{
    int w = 0;
    int h = 0;
    frame->GetClientSize(&w, &h);
    const int t = frame->ToolBarHeight();
    EXPECT_EQ(frame->pToolBar->GetRect(), wxRect(0, 0, w, t));
    EXPECT_EQ(frame->pThumbnails->GetRect(), wxRect(0, t, 200, h - t - 70));
    EXPECT_EQ(frame->pSplash->GetRect(), wxRect(0, h - 70, 200, h));
    EXPECT_EQ(frame->GetClientWindow()->GetRect(), wxRect(200, t, w - 200, h - t - 300));
    EXPECT_EQ(frame->pCodeDisplay->GetRect(), wxRect(200, h - 300, w - 700, 300));
    EXPECT_EQ(frame->pGridPanel->GetRect(), wxRect(w - 500, h - 300, 200, 300));
    EXPECT_EQ(frame->pMixerPanel->GetRect(), wxRect(w - 300, h - 300, 300, 300));
}

std::string FrameTest::Status() const
{
    // Reads the text of the status bar's first field.
    return std::string(frame->GetStatusBar()->GetStatusText().To8BitData());
}

float FrameTest::Variable(const std::string& name) const
{
    // Linear search by name, where the first match wins. A missing name adds a non-fatal failure
    // and returns 0 so the test can continue.
    for (int32_t i = 0; i < frame->Simulation().nVariables; ++i) {
        if (frame->Simulation().pVariables[i]->GetName() == name) {
            return frame->Simulation().pVariables[i]->value;
        }
    }
    ADD_FAILURE() << "no variable " << name;
    return 0.0f;
}

std::string FrameTest::GridCell(int row, int column) const
{
    // The cell's text exactly as the grid shows it.
    return std::string(frame->pVariableGrid->GetCellValue(row, column).To8BitData());
}
