#include "App.h"

#include "SimulatorFrame.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

std::string ProgramDirectory()
{
    wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    return std::string(executable.GetPathWithSep().fn_str());
}

int32_t RunToRowArgument(const std::string& text)
{
    // Out of range, strtol gives its limits, as a 32-bit long would.
    long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

bool cOlvenSim::OnInit()
{
    wxInitAllImageHandlers();
    // The title shows the first argument as given, an empty one without it.
    wxString file = argc > 1 ? argv[1] : wxString();
    cSimulatorFrame* frame = new cSimulatorFrame(FrameTitle(file), wxPoint(50, 50), wxSize(800, 600));
    frame->Simulation().sProgramDir = ProgramDirectory();
    if (argc > 1) {
        frame->LoadFile(std::string(file.fn_str()));
    }
    frame->Show();
    SetTopWindow(frame);
    if (argc > 2) {
        frame->ArmRunTo(RunToRowArgument(std::string(argv[2].mb_str())));
    }
    return true;
}
