// cSimulation - everything a loaded simulation consists of, without windows.
//
// It holds the core binding, the records linked into the core, the string
// table, the module paths, the slider settings and their I/O block, the
// listing text, the binary code and the current instruction index. The frame
// owns one and adds the windows: after a successful Load it builds the
// variable grid, mixer, thumbnails and viewers from these members, and it
// destroys those windows before it calls Unload.
//
// The record lists are the very pointer lists handed to the core, so they
// are never resized while linked.
//
// Threads. Three threads meet here, and each record has one rule:
// - The GUI thread owns the object. It alone loads and unloads, so the
//   record lists, texts, module paths, listing and binary code change only
//   on it, and only while no worker exists.
// - A worker (a Run or Run To from BeginRun on, a Step, a walk tick) lasts
//   until it has returned (cRunLoop). Meanwhile the worker alone calls the
//   core and writes nPC, and through the core it writes register contents,
//   the `dirty`, `colour` and plane fields of registers, variable values and
//   io.value. The GUI thread
//   then touches none of these except:
//   - it reads register contents and variable values for display; each value
//     is one 32-bit load, and a picture may mix values from before and after
//     the instruction in progress;
//   - while the worker waits for it in a request (cGuiRequestChannel) it may
//     read and draw everything, since the core is not running;
//   - a change or a drawing it needs (the stopper of Run To, Safe Mode,
//     Reset, a slider, a redraw of the registers) goes into the worker's
//     queue of core calls (cRunLoop), which a run's worker carries out
//     between two instructions, and the GUI thread once the worker has
//     returned;
//   - it may call the core's StopModulesThreadRun while the worker is in the
//     core, to end a module's wait when the worker is stopped and has not
//     returned after a short grace.
//   Without a worker, the GUI thread does all of this itself (Reset, the end
//   of a run).
// - The pipe-server thread reads the variable list under gVariableLock, which
//   Load and Unload hold while they change it, and reads a variable's value
//   at any time, as the GUI thread does during a run.
#ifndef OLVEN_SIMULATOR_SIMULATION_H
#define OLVEN_SIMULATOR_SIMULATION_H

#include "IOBlock.h"

#include <cstdint>
#include <string>
#include <vector>

class cCoreInterface;
class cDescriptionReader;
class cKernel;
class cLinkmap;
class cRegister;
class cVariable;

// A slider as the SLIDERS section declares it.
struct cSliderSetting {
    std::string name;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t value = 0;
};

// What a load reports for the frame to show: nothing when it loaded, else a
// message box text and its caption.
struct cLoadResult {
    bool bLoaded = false;
    std::string sMessage;
    std::string sCaption;
};

class cSimulation {
public:
    static constexpr int kMaxVariables = 4096;

    // programDir ends with "/": cores/ and plugins/ are found below it.
    explicit cSimulation(std::string programDir);
    virtual ~cSimulation();

    cSimulation(const cSimulation&) = delete;
    cSimulation& operator=(const cSimulation&) = delete;

    // Unloads the previous simulation (keeping the core) and loads the file.
    // Afterwards either the whole file is loaded or nothing is.
    cLoadResult Load(const std::string& path);

    // Frees everything a load created; with keepCore false also the core
    // binding. Calls no core entry point.
    void Unload(bool keepCore);

    // A core is bound and a file's binary code is in place.
    bool IsLoaded() const { return bLoaded; }

    // Instructions in the binary code, by the stride the core gave at load.
    int32_t InstructionCount() const { return nInstructions; }

    std::string sProgramDir;
    cCoreInterface* pCore = nullptr;
    bool bFirstLoad = true;
    bool bDebugInfo = true;

    std::vector<std::string> pStrings;
    std::vector<cVariable*> pVariables;
    std::vector<std::string> pModulePaths;
    std::vector<cSliderSetting> pSliderSettings;
    std::vector<cRegister*> pRegisters;
    std::vector<cKernel*> pKernels;
    std::vector<cLinkmap*> pLinkmaps;
    int32_t nStrings = 0;
    int32_t nVariables = 0;
    int32_t nModules = 0;
    int32_t nSliders = 0;
    int32_t nRegisters = 0;
    int32_t nKernels = 0;
    int32_t nLinkmaps = 0;

    cIOBlock io;
    std::string sListing;
    std::vector<uint8_t> pBinaryCode;
    int32_t nStride = 0;
    int32_t nPC = 0;

private:
    // Binds the core on the first load; false when it cannot be used.
    bool BindCore(const std::string& coreName);
    // Each section reader returns an empty text or the reason the file is
    // refused.
    std::string ReadStrings(cDescriptionReader& reader);
    std::string ReadVariables(cDescriptionReader& reader);
    std::string ReadModules(cDescriptionReader& reader);
    std::string ReadSliders(cDescriptionReader& reader);
    std::string ReadRegisters(cDescriptionReader& reader);
    std::string ReadKernels(cDescriptionReader& reader);
    std::string ReadLinkmaps(cDescriptionReader& reader);
    std::string ReadListing(cDescriptionReader& reader);
    std::string ReadObjectCode(cDescriptionReader& reader);
    void LinkIntoCore();

    // The pointer lists handed to LinkModules and LinkStrings.
    std::vector<const char*> pModuleTexts;
    std::vector<const char*> pStringTexts;
    bool bLoaded = false;
    int32_t nInstructions = 0;
};

#endif
