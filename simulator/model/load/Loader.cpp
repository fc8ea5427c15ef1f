// cSimulation::Load - reads a simulation description file section by section
// and links what it builds into the core.
//
// The file comes from the user, so every count and size is checked before it
// drives an allocation or an index: a file that is damaged beyond what the
// tables can hold is refused as a whole, and nothing of it stays loaded.
#include "Simulation.h"

#include "DescriptionReader.h"
#include "ModulePath.h"
#include "TextValues.h"
#include "VariableLock.h"
#include "Array.h"
#include "Kernel.h"
#include "Linkmap.h"
#include "Palette.h"
#include "Register.h"
#include "Variable.h"

#include "CoreInterface.h"

#include <wx/log.h>
#include <wx/string.h>

#include <climits>
#include <cstdio>
#include <mutex>

namespace {

const char kFileError[] = "Could not load the simulation file!";
const char kCoreError[] = "Could not load simulation core!";
const char kCaption[] = "Error";

std::string Format(const char* format, long long a, long long b = 0, long long c = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Reads a section's keyword line and count. A negative count and a count
// above `limit` are refused before they can size anything.
std::string ReadCountLine(cDescriptionReader& reader, const char* section, int32_t& count,
                          int32_t limit = INT32_MAX)
{
    reader.ReadLine();
    count = reader.ReadCount();
    if (count < 0) {
        return std::string("The ") + section + Format(" count is negative (%lld).", count);
    }
    if (count > limit) {
        return std::string("The ") + section +
               Format(" section holds %lld records; the simulator has room for %lld.", count, limit);
    }
    return std::string();
}

// Hands each of the `count` record lines to readRecord(index, line), which
// answers a refusal or an empty text. A file that ends before the announced
// records is refused, so a huge count costs no more than the file's size.
template <typename RecordReader>
std::string ReadRecords(cDescriptionReader& reader, const char* section, int32_t count,
                        RecordReader readRecord)
{
    for (int32_t i = 0; i < count; ++i) {
        if (reader.AtEnd()) {
            return std::string("The file ends before the ") + Format("%lld ", count) + section +
                   " records it announces.";
        }
        std::string refusal = readRecord(i, reader.ReadLine());
        if (!refusal.empty()) {
            return refusal;
        }
    }
    return std::string();
}

template <typename RecordReader>
std::string ReadSection(cDescriptionReader& reader, const char* section, int32_t& count,
                        RecordReader readRecord, int32_t limit = INT32_MAX)
{
    std::string refusal = ReadCountLine(reader, section, count, limit);
    return refusal.empty() ? ReadRecords(reader, section, count, readRecord) : refusal;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // A folder opens but cannot be read.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

} // namespace

cLoadResult cSimulation::Load(const std::string& path)
{
    Unload(true);
    cLoadResult result;
    result.sCaption = kCaption;

    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        result.sMessage = kFileError;
        return result;
    }
    cDescriptionReader reader(std::move(bytes));
    for (int i = 0; i < 4; ++i) {
        reader.ReadLine(); // header and the CORE keyword
    }
    std::string coreName = reader.ReadLine();
    if (!BindCore(coreName)) {
        result.sMessage = kCoreError;
        return result;
    }
    reader.ReadLine();
    bDebugInfo = reader.ReadLine() == "1";
    reader.ReadLine();
    SetPalette(IntegerValue(reader.ReadLine()));

    using SectionReader = std::string (cSimulation::*)(cDescriptionReader&);
    const SectionReader sections[] = {&cSimulation::ReadStrings,   &cSimulation::ReadVariables,
                                      &cSimulation::ReadModules,   &cSimulation::ReadSliders,
                                      &cSimulation::ReadRegisters, &cSimulation::ReadKernels,
                                      &cSimulation::ReadLinkmaps,  &cSimulation::ReadListing,
                                      &cSimulation::ReadObjectCode};
    std::string refusal;
    for (SectionReader section : sections) {
        refusal = (this->*section)(reader);
        if (!refusal.empty()) {
            break;
        }
    }
    reader.ReadLine(); // BINARY-CODE
    size_t codeBytes = static_cast<size_t>(nInstructions) * static_cast<size_t>(nStride);
    if (refusal.empty() && reader.Remaining() < codeBytes) {
        refusal = Format("The binary code holds %lld of its %lld bytes.",
                         static_cast<long long>(reader.Remaining()), static_cast<long long>(codeBytes));
    }
    if (!refusal.empty()) {
        Unload(true);
        result.sMessage = std::string(kFileError) + "\n" + refusal;
        return result;
    }

    LinkIntoCore();
    const uint8_t* code = reader.Take(codeBytes);
    pBinaryCode.assign(code, code + codeBytes);
    nPC = 0;
    pCore->Reset();
    bLoaded = true;
    result.bLoaded = true;
    result.sCaption.clear();
    return result;
}

bool cSimulation::BindCore(const std::string& coreName)
{
    // The file names a core in cores/ only: a name that holds a path could
    // make a data file load any library on the machine.
    if (pCore == nullptr && coreName.find('/') != std::string::npos) {
        return false;
    }
    // A ready binding stays once made, also when the file that made it was
    // refused before its first complete load.
    if (pCore == nullptr) {
        std::string corePath = sProgramDir + "cores/" + coreName;
        // A core that cannot be loaded is reported once, by the caller's
        // own message; the toolkit's log would add a box of its own.
        wxLogNull noLibraryLog;
        pCore = new cCoreInterface(wxString(corePath.c_str(), wxConvFile));
    }
    if (!pCore->bOk) {
        delete pCore;
        pCore = nullptr;
        return false;
    }
    return true;
}

std::string cSimulation::ReadStrings(cDescriptionReader& reader)
{
    std::string refusal = ReadSection(reader, "STRINGS", nStrings, [this](int32_t, std::string line) {
        pStrings.push_back(std::move(line));
        return std::string();
    });
    for (const std::string& text : pStrings) {
        pStringTexts.push_back(text.c_str());
    }
    return refusal;
}

std::string cSimulation::ReadVariables(cDescriptionReader& reader)
{
    std::lock_guard<std::mutex> lock(gVariableLock);
    pVariables.assign(kMaxVariables, nullptr);
    int32_t made = 0;
    auto readVariable = [this, &made](int32_t i, std::string name) {
        // With debug information, macro-local names lose one "^" and show.
        if (bDebugInfo && !name.empty() && name.back() == '^') {
            name.pop_back();
        }
        cVariable* variable = new cVariable();
        variable->value = 0.0f;
        variable->SetName(name);
        pVariables[i] = variable;
        made = i + 1;
        return std::string();
    };
    int32_t declared = 0;
    std::string refusal = ReadSection(reader, "VARIABLES", declared, readVariable, kMaxVariables);
    // Only the records made are counted, also when the section is refused:
    // the variable server may look at the list between this lock and the
    // unload that follows a refusal.
    nVariables = made;
    return refusal;
}

std::string cSimulation::ReadModules(cDescriptionReader& reader)
{
    std::string refusal = ReadSection(reader, "MODULES", nModules, [this](int32_t, const std::string& line) {
        pModulePaths.push_back(ResolveModulePath(line, sProgramDir));
        return std::string();
    });
    for (const std::string& modulePath : pModulePaths) {
        pModuleTexts.push_back(modulePath.c_str());
    }
    return refusal;
}

std::string cSimulation::ReadSliders(cDescriptionReader& reader)
{
    auto readSlider = [this](int32_t i, const std::string& line) {
        // The mixer and the I/O block have room for 20; the compiler does
        // not limit the count, so further sliders are read and left out.
        if (i >= cIOBlock::kSliders) {
            return std::string();
        }
        std::vector<std::string> fields = CommaRecord(line);
        cSliderSetting slider;
        slider.name = RecordField(fields, 0);
        slider.minimum = IntegerValue(RecordField(fields, 1));
        slider.maximum = IntegerValue(RecordField(fields, 2));
        slider.value = IntegerValue(RecordField(fields, 3));
        io.value[i] = static_cast<float>(slider.value);
        io.SetLabel(i, slider.name + ":");
        pSliderSettings.push_back(slider);
        return std::string();
    };
    int32_t declared = 0;
    std::string refusal = ReadSection(reader, "SLIDERS", declared, readSlider);
    nSliders = static_cast<int32_t>(pSliderSettings.size());
    return refusal;
}

std::string cSimulation::ReadRegisters(cDescriptionReader& reader)
{
    return ReadSection(reader, "REGISTERS", nRegisters, [this](int32_t i, const std::string& line) {
        std::vector<std::string> fields = CommaRecord(line);
        int32_t width = IntegerValue(RecordField(fields, 1));
        int32_t height = IntegerValue(RecordField(fields, 2));
        // The display image indexes its bytes with int.
        if (width < 0 || height < 0 || static_cast<long long>(width) * height > INT_MAX / 3) {
            return Format("Register %lld has the size %lld x %lld.", i, width, height);
        }
        cRegister* reg = new cRegister(width, height, RecordField(fields, 0));
        pRegisters.push_back(reg);
        if (!reg->HasStorage()) {
            return Format("There is no memory for register %lld (%lld x %lld).", i, width, height);
        }
        reg->Render();
        return std::string();
    });
}

std::string cSimulation::ReadKernels(cDescriptionReader& reader)
{
    return ReadSection(reader, "KERNELS", nKernels, [this](int32_t i, const std::string& line) {
        std::vector<std::string> fields = CommaRecord(line);
        int32_t size = IntegerValue(RecordField(fields, 1));
        if (size < 1 || size > 255) {
            return Format("Kernel %lld has the size %lld; a kernel is 1 to 255 wide.", i, size);
        }
        cKernel* kernel = new cKernel(static_cast<uint8_t>(size));
        pKernels.push_back(kernel);
        float* coefficients = kernel->coefficients->GetData();
        size_t count = static_cast<size_t>(size) * static_cast<size_t>(size);
        if (coefficients == nullptr) {
            return Format("There is no memory for kernel %lld.", i);
        }
        // Field 0 is the kernel's name, field 1 its size.
        for (size_t k = 0; k < count; ++k) {
            coefficients[k] = RealValue(RecordField(fields, k + 2));
        }
        return std::string();
    });
}

std::string cSimulation::ReadLinkmaps(cDescriptionReader& reader)
{
    // Linkmap names are not kept: each linkmap is its position.
    return ReadSection(reader, "LINKMAPS", nLinkmaps, [this](int32_t i, const std::string&) {
        cLinkmap* linkmap = new cLinkmap();
        linkmap->index = static_cast<float>(i);
        pLinkmaps.push_back(linkmap);
        return std::string();
    });
}

std::string cSimulation::ReadListing(cDescriptionReader& reader)
{
    int32_t lines = 0;
    return ReadSection(reader, "USER-SCRIPT", lines, [this](int32_t, const std::string& line) {
        sListing += line;
        sListing += '\n';
        return std::string();
    });
}

std::string cSimulation::ReadObjectCode(cDescriptionReader& reader)
{
    int32_t count = 0;
    std::string refusal = ReadCountLine(reader, "OBJECT-CODE", count);
    if (!refusal.empty()) {
        return refusal;
    }
    nStride = pCore->GetSoftICWStride();
    if (count > 0 && nStride <= 0) {
        return Format("The simulation core reports an instruction size of %lld bytes.", nStride);
    }
    // The object code as text is never parsed.
    refusal = ReadRecords(reader, "OBJECT-CODE", count, [](int32_t, const std::string&) { return std::string(); });
    if (refusal.empty()) {
        nInstructions = count;
    }
    return refusal;
}

void cSimulation::LinkIntoCore()
{
    pCore->LinkVariables(reinterpret_cast<void**>(pVariables.data()), nVariables);
    pCore->LinkRegisters(reinterpret_cast<void**>(pRegisters.data()), nRegisters);
    pCore->LinkKernels(reinterpret_cast<void**>(pKernels.data()), nKernels);
    pCore->LinkLinkmaps(reinterpret_cast<void**>(pLinkmaps.data()), nLinkmaps);
    pCore->LinkModules(reinterpret_cast<void**>(const_cast<char**>(pModuleTexts.data())), nModules);
    pCore->LinkStrings(reinterpret_cast<void**>(const_cast<char**>(pStringTexts.data())), nStrings);
    pCore->ConnectIO(reinterpret_cast<CoreIOBlock*>(&io));
    if (bFirstLoad) {
        pCore->ConfigCamera(0, 0);
        bFirstLoad = false;
    }
}
