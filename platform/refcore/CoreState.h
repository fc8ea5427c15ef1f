/*
 * refcore - the reference simulation core of OLVEN.
 *
 * The compiler asks it to encode instructions; the simulator links its records
 * into it and has it execute them one at a time. All state lives in the one
 * CoreState below. The simulator calls the core from one thread at a time
 * (the GUI thread, or the worker while one exists), so nothing here is
 * locked, with one exception: to end a module's wait when a run or step is
 * stopped, the GUI thread may call StopModulesThreadRun while the worker is
 * inside Simulate. That call only reads the module list, which changes in
 * LinkModules alone, never while a worker exists; what the modules' stop
 * entry points do at that moment is theirs to make safe.
 *
 * Behaviour that the instruction table leaves open, decided here:
 * - Operands beyond an instruction's form are ignored. A missing resource is
 *   detected before anything is written: an instruction is carried out whole
 *   or not at all. An `if` with a missing resource does nothing, so the
 *   instructions after it run.
 * - A scalar used as an index (slider, module) or a coordinate (get, set) is
 *   truncated toward zero; NaN and infinities are out of range. Scalars that
 *   become interrupt arguments (numeric_x, numeric_y) and module operation
 *   codes are truncated and saturated to the int32 range, NaN giving 0.
 * - A register whose array record is missing, or whose storage is missing
 *   while it claims elements, is a missing resource wherever its contents are
 *   used. A kernel whose coefficient storage holds fewer than N x N values is
 *   a missing resource. A kernel of size 0 convolves to all zeros.
 * - `convolve` adds its terms in the order of the definition on every path.
 *   The SSE2 path rounds each product and each sum, exactly as the definition
 *   reads in float; processors with AVX2 and FMA (or AVX-512) fuse each
 *   term, rounding once per term. The path is chosen once, when the core is
 *   loaded, so one machine always gives the same result.
 * - Register-to-register operations (load, add, sub, multiply, divide,
 *   convolve) need equal widths and heights; otherwise interrupt 18 and nothing
 *   is written. `colour` takes planes of any size: the simulator reads them
 *   with bounds checks.
 * - `colour` and `mono` set the target's dirty byte, since its picture changes.
 *   `module` sets the dirty byte of every register it hands to the module.
 * - `sum` adds in double precision and stores the float nearest to the total.
 *   Element i goes to partial sum i mod 16, and the partial sums are added
 *   pairwise in a fixed order, so a total is the same on every machine.
 * - `start_macro`/`end_macro` are counted even inside a skipped `if` block, so
 *   a Step passes a skipped macro call as one step; the depth never drops
 *   below 0.
 * - `tock` without an earlier `tick` measures from the last Reset (or from
 *   loading the core). Its line in "performance.txt" reads
 *   "Tick-tock block ending at instruction A executed in approximately M ms".
 * - `nRedrawReg` answers -1 when no redraw is pending; `interrupt_id` and
 *   `interrupt_data` answer 0 when no request is pending.
 * - Bytes that are not an encoded instruction of this core: a missing
 *   resource; when even their address cannot be trusted the program also ends
 *   there and Simulate answers 0.
 * - The core cannot know the program's length: a jump target (a LABEL
 *   operand) must not be negative, and the simulator checks the returned index
 *   against its binary code.
 * - Modules stay loaded from one LinkModules to the next; unloading the core
 *   does not close them (at process exit their own finalisers may already
 *   have run). A module call gets at most the seven operands of its form, so
 *   the include file accepts every `module` form with the letter a and the
 *   core checks each operand when the call runs.
 */
#ifndef OLVEN_REFCORE_CORESTATE_H
#define OLVEN_REFCORE_CORESTATE_H

#include "OlvenCore.h"
#include "SimdLevel.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace refcore {

// The core's own version number, compared by the `version` instruction.
constexpr float kCoreVersion = 1.0f;

using ModuleOpenProc = int (*)();
using ModuleCloseProc = int (*)();
using ModuleDoProc = int (*)(int, void*, void*, void*, void*);
using ModuleRunProc = void (*)();

// One linked module; `handle` is null when it did not load or bind.
struct ModuleBinding {
    void* handle = nullptr;
    ModuleOpenProc open = nullptr;
    ModuleCloseProc close = nullptr;
    ModuleDoProc call = nullptr;
    ModuleRunProc startSimRun = nullptr;
    ModuleRunProc stopSimRun = nullptr;
    ModuleRunProc startThreadRun = nullptr;
    ModuleRunProc stopThreadRun = nullptr;
};

enum class SkipMode {
    None,          // executing
    ToElseOrEndif, // after a false `if`
    ToEndif        // after an `else` reached while executing
};

struct CoreState {
    // What the simulator linked; the records stay the simulator's.
    std::vector<CoreRegister*> registers;
    std::vector<CoreVariable*> variables;
    std::vector<CoreKernel*> kernels;
    std::vector<CoreLinkmap*> linkmaps;
    std::vector<const char*> strings;
    std::vector<ModuleBinding> modules;
    CoreIOBlock* io = nullptr;
    bool safeMode = false;

    // Answers to the simulator's questions.
    bool endProgram = false;
    bool breakPoint = false;
    bool resourceError = false;
    bool redrawPending = false;
    int32_t redrawIndex = -1;
    bool interruptPending = false;
    int32_t interruptId = 0;
    int64_t interruptData = 0;
    bool raisedThisInstruction = false; // by the instruction Simulate carries out

    // Program flow.
    int32_t macroDepth = 0;
    SkipMode skipMode = SkipMode::None;
    int32_t skipDepth = 0; // `if` blocks opened inside the skipped part
    int32_t stopper = -1;
    std::chrono::steady_clock::time_point tickTime = std::chrono::steady_clock::now();

    // The array loops' instruction set, chosen when the core is loaded; tests
    // set it to run each path this machine supports.
    SimdLevel simdLevel = detectSimdLevel();

    // Room for a convolution whose destination is its source.
    std::vector<float> scratch;
};

extern CoreState gCore;

void raiseInterrupt(int32_t id, int64_t data);

// What Reset clears.
void resetRunState();

} // namespace refcore

#endif
