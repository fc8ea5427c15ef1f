#include "DescriptionWriter.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "BinaryCode.h"
#include "DescriptionText.h"
#include "Reporter.h"

namespace {

void FlushAllOutput()
{
    std::cout.flush();
    std::fflush(nullptr);
}

void Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// File problems belong to no script line: they are reported against the
// main source file.
cSourceLine MainFileLocation()
{
    cSourceLine location;
    location.file = gSourceName;
    location.line = -1;
    return location;
}

// The "!compile" line that named the core (the last one carried out; lines
// inside macro definitions are body text, not directives), or the main file
// when the script has none.
cSourceLine CoreLocation()
{
    const cSourceLine* found = nullptr;
    bool inDefinition = false;
    for (const cSourceLine& line : gSourceLines) {
        if (!line.directive) continue;
        const std::string& name = line.statement.name;
        if (name == "!macro_def") inDefinition = true;
        else if (name == "!macro_end") inDefinition = false;
        else if (name == "!compile" && !inDefinition) found = &line;
    }
    return found ? *found : MainFileLocation();
}

// The description file, checked at every step: a compilation that could
// not write its file must not end as a success.
class cOutputFile {
public:
    explicit cOutputFile(const std::string& name) : name_(name)
    {
        // Emptying the file first would destroy a script that carries the
        // output's own name.
        std::error_code ignored;
        if (std::filesystem::equivalent(gSourceName, name, ignored))
            ReportMessage(ERROR, "The output file would overwrite the source file: " + name, MainFileLocation());
        file_ = std::fopen(name.c_str(), "wb");
        if (!file_) Fail();
    }
    ~cOutputFile()
    {
        if (file_) std::fclose(file_);
    }
    cOutputFile(const cOutputFile&) = delete;
    cOutputFile& operator=(const cOutputFile&) = delete;

    void Write(const void* data, size_t size)
    {
        if (size != 0 && std::fwrite(data, 1, size, file_) != size) Fail();
    }
    // On disk before the core is bound, so that a core that cannot be bound
    // leaves the text part behind as a complete prefix.
    void Flush()
    {
        if (std::fflush(file_) != 0) Fail();
    }
    void Close()
    {
        std::FILE* file = file_;
        file_ = nullptr;
        if (std::fclose(file) != 0) Fail();
    }

private:
    void Fail() { ReportMessage(ERROR, "Could not write the simulation description file: " + name_, MainFileLocation()); }

    std::string name_;
    std::FILE* file_ = nullptr;
};

} // namespace

std::string OutputFileName(const std::string& sourceName)
{
    const size_t fileStart = sourceName.rfind('/') == std::string::npos ? 0 : sourceName.rfind('/') + 1;
    const size_t dot = sourceName.find('.', fileStart);
    if (dot == std::string::npos) return sourceName + ".olven";
    return sourceName.substr(0, dot + 1) + "olven";
}

void WriteSimulationDescription(const std::string& outputName, const cObjectCode& objectCode)
{
    Print("\nCREATING COMPILED CODE:\n");
    FlushAllOutput();

    cOutputFile file(outputName);
    WriteDescriptionText(objectCode, [&file](const std::string& piece) { file.Write(piece.data(), piece.size()); });
    file.Flush();

    const std::string corePath = CorePath(gCoreName);
    Print("LOADING: " + corePath + "\n");
    const cSourceLine coreLocation = CoreLocation();
    const cCoreInterface& core = BindCore(corePath, coreLocation);
    EncodeBinaryCode(core, objectCode.instructions, coreLocation,
                     [&file](const std::vector<uint8_t>& piece) { file.Write(piece.data(), piece.size()); });
    file.Close();

    std::printf("COMPILED CODE COMPLETE (Elapsed %fs)\n", ElapsedSeconds());
    FlushAllOutput();
}
