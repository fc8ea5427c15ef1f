// The compiler's records, global lists and program-wide values.
//
// Every phase of OlvenComp works on these plain records. Text is held as
// 8-bit byte strings and passes through unchanged. Only cInstruction leaves
// the program: the simulation core receives it by pointer, so its layout is
// pinned against the core contract below.
#ifndef OLVEN_COMPILER_RECORDS_H
#define OLVEN_COMPILER_RECORDS_H

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "DefineList.h"
#include "NamedList.h"
#include "PoolAllocator.h"
#include "OlvenCore.h"
#include "SharedText.h"
#include "StatementArgs.h"
#include "StringTable.h"
#include "ValidityRuleList.h"

constexpr int kMaxStatementArgs = 32;

struct cStatement {
    std::string name;
    cStatementArgs args;
    int32_t count = 0;
};

struct cSourceLine {
    std::string text;
    int32_t address = 0;
    cSharedText file;
    int32_t line = 0;
    bool handled = false;
    bool listed = false;
    int32_t depth = 0;
    cStatement statement;
    bool macroCall = false;
    bool directive = false;
    bool blank = false;
    bool code = false;
    bool comment = false;
    bool label = false;
};

using SourceLineList = std::list<cSourceLine, cPoolAllocator<cSourceLine>>;
using SourceLinePosition = SourceLineList::iterator;

enum OperandTypeCode : int32_t {
    NONE = OPERAND_NONE,
    NUMBER = OPERAND_NUMBER,
    REGISTER = OPERAND_REGISTER,
    KERNEL = OPERAND_KERNEL,
    VARIABLE = OPERAND_VARIABLE,
    LINKMAP = OPERAND_LINKMAP,
    LABEL = OPERAND_LABEL,
    EQUALITY = OPERAND_EQUALITY,
    STRING = OPERAND_STRING,
};

// The text of each comparison, indexed by the code an EQUALITY operand carries.
constexpr const char* kComparisonTexts[] = {"==", "!=", ">=", "<=", ">", "<"};
constexpr int32_t kComparisonCount = static_cast<int32_t>(std::size(kComparisonTexts));

struct cOperand {
    int32_t type = NONE;
    union {
        int32_t index;
        float number;
    } value{0};

    void SetIndex(int32_t type_, int32_t index)
    {
        type = type_;
        value.index = index;
    }
    void SetNumber(float number)
    {
        type = NUMBER;
        value.number = number;
    }
};

// Handed to the core's CreateSoftwareICW. `file` and `name` point into
// strings that the instruction list keeps alive as long as the instruction.
struct cInstruction {
    int32_t address = 0;
    int32_t line = 0;
    const char* file = nullptr;
    const char* name = nullptr;
    cOperand operands[CORE_OPERAND_COUNT];
};

static_assert(sizeof(cOperand) == sizeof(CoreOperand), "cOperand matches the core contract");
static_assert(offsetof(cOperand, value) == offsetof(CoreOperand, value), "cOperand value offset");
static_assert(sizeof(cInstruction) == sizeof(CoreInstruction), "cInstruction matches the core contract");
static_assert(offsetof(cInstruction, line) == offsetof(CoreInstruction, line), "line offset");
static_assert(offsetof(cInstruction, file) == offsetof(CoreInstruction, file), "file offset");
static_assert(offsetof(cInstruction, name) == offsetof(CoreInstruction, name), "name offset");
static_assert(offsetof(cInstruction, operands) == offsetof(CoreInstruction, operands), "operands offset");

struct cNameEntry {
    std::string name;
    int32_t id = 0;
};

struct cRegisterDef {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
};

constexpr int kMaxKernelValues = 121;

struct cKernelDef {
    std::string name;
    int32_t size = 0;
    std::array<double, kMaxKernelValues> values{};
};

struct cSliderDef {
    std::string name;
    int32_t min = 0;
    int32_t max = 0;
    int32_t value = 0;
};

struct cVariableEntry {
    std::string name;
    int32_t id = 0;
};

struct cLabelEntry {
    std::string name;
    int32_t address = 0;
};

struct cMacro {
    cStatement signature;
    std::string file;
    std::vector<std::string> body;
};

struct cKeyBySignatureName {
    const std::string& operator()(const cMacro& macro) const { return macro.signature.name; }
};

// Millisecond stopwatch with pause, as the progress lines read it.
class cStopwatch {
public:
    cStopwatch() { Start(); }
    void Start()
    {
        start_ = Clock::now();
        paused_ = false;
    }
    void Pause()
    {
        if (!paused_) {
            pausedAt_ = Time();
            paused_ = true;
        }
    }
    long Time() const
    {
        if (paused_) return pausedAt_;
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_;
    long pausedAt_ = 0;
    bool paused_ = false;
};

// ---- Global lists ----
extern SourceLineList gSourceLines;
extern SourceLinePosition gCurrentLine;
extern cNamedList<cMacro, cKeyBySignatureName> gMacros;
extern cDefineList gDefines;
extern cNamedList<cNameEntry> gFriendlyNames;
extern std::vector<cRegisterDef> gRegisters;
extern std::vector<cKernelDef> gKernels;
extern std::vector<std::string> gLinkmaps;
extern std::vector<cSliderDef> gSliders;
extern cValidityRuleList gValidityRules;
extern cStringTable gStrings;
extern cNamedList<cVariableEntry> gVariables;
extern cNamedList<cLabelEntry> gLabels;
extern std::vector<std::string> gModules;

// ---- Global values ----
extern int32_t gModuleIndex;
extern int32_t gErrorLevel;
extern int32_t bDebugInfo;
extern int32_t gPalette;
extern int32_t gIfCount;
extern int32_t gEndifCount;
extern int32_t gInfoCount;
extern int32_t gWarningCount;
extern int32_t gErrorCount;
extern int32_t gMacroLabelCounter;
extern std::string gProgramDirectory;
extern std::string gSourceName;
extern std::string gCoreName;
extern cStopwatch gStopwatch;
// True for OlvenComp: an ERROR ends the process. A compilation run inside a
// longer-lived process (CompileScriptText) has an ERROR end only itself.
extern bool gErrorEndsProcess;
// False when "!include" must not read files: every include is then not found.
extern bool gReadIncludeFiles;

// Returns every list and value to its state at program start, and the
// memory the lists held to the heap, so that several scripts can be compiled
// in one process.
void ResetCompilerState();

#endif
