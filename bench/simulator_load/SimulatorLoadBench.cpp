// Loading and reloading a file of n registers of 64 x 64 in the simulator's
// frame, for n = 125, 250, 500 and 1000, beside the baseline of the same
// load without windows (the records, the core's links and the binary code
// alone); one Step of that file, which redraws every register and
// thumbnail; and one key press in the thumbnail column, which should cost
// the same whatever the count. After the run it prints each time and the
// growth from 125 to 1000 registers: 8.0 is linear, 1.0 constant.
//
// Needs a display (xvfb-run -a bench/simulator_load_bench).
#include "SimulatorFrame.h"
#include "ThumbnailViewer.h"

#include "../../tests/compiler_front/TempDir.h"

#include <wx/app.h>
#include <wx/init.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace {

const int kRegisterCounts[] = {125, 250, 500, 1000};

cTempDir gFolder;
std::map<int, std::string> gFiles;
// Seconds per iteration, by benchmark and register count.
std::map<std::string, std::map<int, double>> gSeconds;

std::string BinDir()
{
    return std::string(OLVEN_BIN_DIR) + "/";
}

bool CompileFiles()
{
    for (int count : kRegisterCounts) {
        std::string script = "!include('refcore.ovs')\n";
        for (int i = 0; i < count; ++i) {
            script += "!create_reg('r" + std::to_string(i) + "', 64, 64)\n";
        }
        script += "end\n";
        std::string name = "registers" + std::to_string(count);
        std::string source = gFolder.Write(name + ".ovs", script);
        std::string command = "'" + BinDir() + "OlvenComp' '" + source + "' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "OlvenComp failed on %s\n", source.c_str());
            return false;
        }
        gFiles[count] = gFolder.WithSlash() + name + ".olven";
    }
    return true;
}

// Lets the frame handle what the load left for the event loop (layout,
// painting), as the program does before the user sees the result.
void Settle()
{
    wxTheApp->ProcessPendingEvents();
    wxYield();
}

using cClock = std::chrono::steady_clock;

double Elapsed(cClock::time_point start, benchmark::State& state)
{
    double seconds = std::chrono::duration<double>(cClock::now() - start).count();
    state.SetIterationTime(seconds);
    return seconds;
}

void Record(const char* name, int count, double seconds, benchmark::State& state)
{
    gSeconds[name][count] = seconds / static_cast<double>(state.iterations());
    state.counters["registers"] = count;
}

void BM_ModelLoad(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    cSimulation simulation(BinDir());
    double seconds = 0;
    for (auto _ : state) {
        auto start = cClock::now();
        cLoadResult result = simulation.Load(gFiles[count]);
        seconds += Elapsed(start, state);
        if (!result.bLoaded) {
            state.SkipWithError(result.sMessage.c_str());
            return;
        }
    }
    Record("model load", count, seconds, state);
}

// A frame for each benchmark, destroyed when it ends.
class cBenchFrame {
public:
    cBenchFrame() : frame(new cSimulatorFrame("OLVEN Simulator - 0.7.1 []", wxPoint(50, 50), wxSize(800, 600)))
    {
        frame->Simulation().sProgramDir = BinDir();
        Settle();
    }
    ~cBenchFrame()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        wxTheApp->ProcessPendingEvents();
    }
    cSimulatorFrame* operator->() const { return frame; }
    cSimulatorFrame& operator*() const { return *frame; }

private:
    cSimulatorFrame* frame;
};

using FrameAction = std::function<void(cSimulatorFrame& frame, const std::string& file)>;

void PressTool(cSimulatorFrame& frame, int toolId)
{
    wxCommandEvent press(wxEVT_TOOL, toolId);
    frame.ProcessWindowEvent(press);
}

// Loads the file of n registers into a frame; then at every iteration does
// `prepare` untimed and times `action`, each with what it leaves for the
// event loop.
void MeasureFrame(benchmark::State& state, const char* name, const FrameAction& prepare, const FrameAction& action)
{
    const int count = static_cast<int>(state.range(0));
    const std::string& file = gFiles[count];
    cBenchFrame frame;
    frame->LoadFile(file);
    Settle();
    double seconds = 0;
    for (auto _ : state) {
        prepare(*frame, file);
        Settle();
        auto start = cClock::now();
        action(*frame, file);
        Settle();
        seconds += Elapsed(start, state);
    }
    if (!frame->Simulation().IsLoaded()) {
        state.SkipWithError("the file did not load");
        return;
    }
    Record(name, count, seconds, state);
}

void Load(cSimulatorFrame& frame, const std::string& file)
{
    frame.LoadFile(file);
}

void Nothing(cSimulatorFrame&, const std::string&) {}

// A first load: the frame holds nothing before it.
void BM_FrameLoad(benchmark::State& state)
{
    MeasureFrame(state, "frame load", [](cSimulatorFrame& frame, const std::string&) { frame.UnloadSimulation(true); },
                 Load);
}

// A reload: the loaded file's windows and records go first.
void BM_FrameReload(benchmark::State& state)
{
    MeasureFrame(state, "frame reload", Nothing, Load);
}

// One Step from address 0 and what it draws: every register and thumbnail.
void BM_FrameStep(benchmark::State& state)
{
    MeasureFrame(
        state, "frame step", [](cSimulatorFrame& frame, const std::string&) { PressTool(frame, kToolReset); },
        [](cSimulatorFrame& frame, const std::string&) { PressTool(frame, kToolStep); });
}

cThumbnailViewer* ThumbnailColumn(cSimulatorFrame& frame)
{
    for (wxWindow* child : frame.GetChildren()) {
        if (auto* column = dynamic_cast<cThumbnailViewer*>(child)) {
            return column;
        }
    }
    return nullptr;
}

void PressKey(cSimulatorFrame& frame, int keyCode)
{
    cThumbnailViewer* column = ThumbnailColumn(frame);
    wxKeyEvent press(wxEVT_KEY_DOWN);
    press.m_keyCode = keyCode;
    press.SetEventObject(column);
    column->GetEventHandler()->ProcessEvent(press);
}

// End in the thumbnail column, from its first entry: the longest move a key
// makes, scrolling the last entry into view, and what it redraws.
void BM_FrameThumbnailKey(benchmark::State& state)
{
    MeasureFrame(
        state, "thumbnail key", [](cSimulatorFrame& frame, const std::string&) { PressKey(frame, WXK_HOME); },
        [](cSimulatorFrame& frame, const std::string&) { PressKey(frame, WXK_END); });
}

void RegisterCounts(benchmark::internal::Benchmark* benchmark)
{
    for (int count : kRegisterCounts) {
        benchmark->Arg(count);
    }
    benchmark->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_ModelLoad)->Apply(RegisterCounts);
BENCHMARK(BM_FrameLoad)->Apply(RegisterCounts);
BENCHMARK(BM_FrameReload)->Apply(RegisterCounts);
BENCHMARK(BM_FrameStep)->Apply(RegisterCounts);
BENCHMARK(BM_FrameThumbnailKey)->Apply(RegisterCounts);

void PrintGrowth()
{
    std::printf("\n%-14s", "registers");
    for (int count : kRegisterCounts) {
        std::printf("%12d", count);
    }
    std::printf("%14s%16s\n", "1000 / 125", "vs model load");
    const std::map<int, double>& model = gSeconds["model load"];
    for (const auto& [name, seconds] : gSeconds) {
        std::printf("%-14s", name.c_str());
        for (int count : kRegisterCounts) {
            auto found = seconds.find(count);
            std::printf("%10.1fms", found != seconds.end() ? found->second * 1000 : 0.0);
        }
        auto first = seconds.find(kRegisterCounts[0]);
        auto last = seconds.find(1000);
        auto baseline = model.find(1000);
        if (first != seconds.end() && last != seconds.end() && first->second > 0) {
            std::printf("%14.2f", last->second / first->second);
        }
        if (last != seconds.end() && baseline != model.end() && baseline->second > 0) {
            std::printf("%15.1fx", last->second / baseline->second);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The frame serves its variables in the runtime folder; a folder of its
    // own keeps it away from a simulator the user runs.
    setenv("XDG_RUNTIME_DIR", gFolder.WithSlash().c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI toolkit (is DISPLAY set?)\n");
        return 1;
    }
    int status = CompileFiles() ? 0 : 1;
    if (status == 0) {
        benchmark::RunSpecifiedBenchmarks();
        PrintGrowth();
    }
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
