// The toolbar and its accelerator keys.
#include "SimulatorFrame.h"

#include "Resources.h"

#include <wx/accel.h>
#include <wx/toolbar.h>

namespace {

// One row of the toolbar table: the command id the tool sends, its label, the name of the bitmap
// resource that GetResourceBitmap looks up, whether it is a plain button or a toggle
// (wxITEM_CHECK), and its short and long help texts.
struct cToolDef {
    int id;
    const char* label;
    const char* bitmap;
    wxItemKind kind;
    const char* shortHelp;
    const char* longHelp;
};

// In the order the toolbar shows them.
const cToolDef kTools[] = {
    {kToolOpen, "Open", "ico_open", wxITEM_NORMAL, "Open Simulation", "Opens a simulation file"},
    {kToolReload, "Reload", "ico_reload", wxITEM_NORMAL, "Reload Active Simulation",
     "Reloads the current simulation file"},
    {kToolReset, "Reset", "ico_reset", wxITEM_NORMAL, "Reset Simulation",
     "Resets the simulator to Address 0 and all variables to 0"},
    {kToolStep, "Step", "ico_step", wxITEM_NORMAL, "Step",
     "Steps through one line of simulation script, and updates display"},
    {kToolWalk, "Walk", "ico_walk", wxITEM_NORMAL, "Walk",
     "Steps through multiple lines of simulation script, updating display, until breakpoint or stop"},
    {kToolRun, "Run", "ico_run", wxITEM_NORMAL, "Run",
     "Steps through multiple lines of simulation script, NOT updating display, until breakpoint or stop"},
    {kToolRunTo, "Run To", "ico_runto", wxITEM_NORMAL, "Run To Line",
     "Steps through multiple lines of simulation script, NOT updating display, until breakpoint or stop, or "
     "currently selected line"},
    {kToolStop, "Stop", "ico_stop", wxITEM_NORMAL, "Halt Simulation", "Stops simulation, but does not reset"},
    {kToolPointAnalysis, "Point Analysis", "ico_viewxy", wxITEM_CHECK, "Point Analysis",
     "Enables/Disables the use of point analysis. Affects performance when enabled."},
    {kToolNumericView, "Numeric View", "ico_viewnum", wxITEM_CHECK, "Numeric View",
     "Zooms in to see numeric data. Affects performance when enabled."},
    {kToolLowPriority, "Low Priority", "ico_breathe", wxITEM_CHECK, "Low Priority",
     "Reduces the processor overhead at the expense of simulation speed"},
    {kToolSafeMode, "Safe Mode", "ico_safe", wxITEM_CHECK, "Safe Mode",
     "Prevents errors due to unavailable resources at the expense of simulation speed"},
    {kToolMixer, "Mixer", "ico_mixer", wxITEM_CHECK, "Mixer", "Shows the data input/output mixing desk"},
    {kToolTile, "Tile", "ico_tile", wxITEM_NORMAL, "Tile Open Registers",
     "Tiles open registers in a vertical allignment"},
    {kToolDemo, "Demo", "ico_demo", wxITEM_CHECK, "Demo", "Removes many GUI elements for full screen demonstration"},
};

} // namespace

// OnSize places the toolbar like any other child, and ToolBarHeight reads its best size, so the
// band grows to fit the tools built here.
void cSimulatorFrame::BuildToolBar()
{
    // A child like the others, placed by the frame's own layout rather than
    // managed as the frame's toolbar.
    pToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT, "panel");
    for (const cToolDef& tool : kTools) {
        // wxNullBitmap gives no separate picture for a disabled tool.
        pToolBar->AddTool(tool.id, tool.label, GetResourceBitmap(tool.bitmap), wxNullBitmap, tool.kind,
                          tool.shortHelp, tool.longHelp);
    }
    // Realize must follow the last AddTool: until then the tools are not laid out, and the best
    // size that ToolBarHeight reads does not account for them.
    pToolBar->Realize();
    // Of the check tools only Safe Mode starts on. OnSafeMode and OnSize read the toggles through
    // GetToolState, so Mixer starts off and the bottom band is laid out without the mixer.
    pToolBar->ToggleTool(kToolSafeMode, true);
    SetStatusText(wxEmptyString);
}

void cSimulatorFrame::CreateAccelerators()
{
    // Several keys share a command: F5 and F11 both Step, F7 and F10 both Run, F8 and Ctrl+F10
    // both Run To. Each key sends the tool's id as a command, so the toolbar button's handler
    // runs.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_NORMAL, WXK_F1, kToolReset}, {wxACCEL_NORMAL, WXK_F5, kToolStep},
        {wxACCEL_NORMAL, WXK_F6, kToolWalk},  {wxACCEL_NORMAL, WXK_F7, kToolRun},
        {wxACCEL_NORMAL, WXK_F8, kToolRunTo}, {wxACCEL_CTRL, WXK_F10, kToolRunTo},
        {wxACCEL_NORMAL, WXK_F10, kToolRun},  {wxACCEL_NORMAL, WXK_F11, kToolStep},
        {wxACCEL_NORMAL, WXK_F12, kToolStop},
    };
    // The count comes from the array's own size, so a new key needs only a new entry.
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(sizeof keys / sizeof keys[0]), keys));
}
