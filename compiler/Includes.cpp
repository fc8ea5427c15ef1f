#include "Includes.h"

#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KeyedHash.h"
#include "Reporter.h"
#include "SourceGathering.h"
#include "TextBudget.h"
#include "Tokenizer.h"

namespace {

// A file that "!include" found, kept for every later include of the same
// name: a file included a hundred thousand times is looked up, read and
// named once.
struct cIncludedFile {
    std::string path;      // the candidate taken
    std::string identity;  // the same for every spelling of one file
    std::string bytes;
    size_t lines = 0;
    cSharedText file;  // what every line read from it carries as its file
};

// An included file whose lines the walk is inside of: they end right before
// `end`, the line that followed its "!include" line.
struct cOpenFile {
    const std::string* identity;
    SourceLinePosition end;
};

// A NUL byte cannot stand in a file name; the system would read the path
// only up to it and so open a file other than the one named.
bool IsExistingFile(const std::string& path)
{
    if (path.find('\0') != std::string::npos) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The same file reached by different spellings ("a.ovs", "./a.ovs", a link)
// must count as the same file.
std::string Identity(const std::string& path)
{
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical.string();
}

size_t LineCount(const std::string& bytes)
{
    size_t lines = 1;
    for (const char byte : bytes) lines += byte == '\n';
    return lines;
}

} // namespace

struct cIncludes::cState {
    std::string mainIdentity;
    std::unordered_map<std::string, cIncludedFile, cKeyedHash> files;  // by the name as written
    // The files open around the walk's line, innermost last; the main file
    // is always open and is not on this list.
    std::vector<cOpenFile> open;
    // The same files by identity, so that an include is checked against a
    // chain of any depth in one lookup. A file stands here once at most:
    // one already open is never opened again.
    std::unordered_set<std::string_view, cKeyedHash> openIdentities;

    bool IsOpen(const std::string& identity) const
    {
        return identity == mainIdentity || openIdentities.count(identity) != 0;
    }

    void Open(const cIncludedFile& file, SourceLinePosition end)
    {
        open.push_back({&file.identity, end});
        openIdentities.insert(file.identity);
    }

    void CloseInnermost()
    {
        openIdentities.erase(*open.back().identity);
        open.pop_back();
    }

    // The file named `written`, found and read on its first include.
    const cIncludedFile& Find(const std::string& written, const cSourceLine& line)
    {
        auto known = files.find(written);
        if (known != files.end()) return known->second;

        const std::string candidates[] = {
            written,
            gProgramDirectory + "include/" + written,
            gProgramDirectory + "plugins/" + written,
        };
        const std::string* taken = nullptr;
        for (const std::string& candidate : candidates) {
            if (gReadIncludeFiles && IsExistingFile(candidate)) {
                taken = &candidate;
                break;
            }
        }
        if (!taken) ReportMessage(ERROR, "Could not find file to include: " + candidates[2], line);

        cIncludedFile found;
        found.path = *taken;
        found.identity = Identity(*taken);
        // The copy kept here is text like any other.
        const auto charge = [&](std::string_view piece) {
            ChargeText(piece.size(), TextGrowth::Include, found.path, line);
        };
        if (!ReadFileBytes(found.path, found.bytes, charge))
            ReportMessage(ERROR, "Include file cannot be opened.", line);
        found.lines = LineCount(found.bytes);
        found.file = cSharedText(found.path);
        return files.emplace(written, std::move(found)).first->second;
    }
};

cIncludes::cIncludes(const std::string& mainFile) : state_(new cState)
{
    state_->mainIdentity = Identity(mainFile);
}

cIncludes::~cIncludes() = default;

void cIncludes::Reach(SourceLinePosition line)
{
    while (!state_->open.empty() && state_->open.back().end == line) state_->CloseInnermost();
}

void cIncludes::Execute(cSourceLine& line)
{
    if (line.statement.count != 1)
        ReportMessage(ERROR, "Include specifies no file. Example: '!include('headerfile.ovs')", line);
    line.handled = true;
    line.directive = true;

    const cIncludedFile& file = state_->Find(WithoutQuotes(std::string(line.statement.args[0])), line);
    if (state_->IsOpen(file.identity))
        ReportMessage(ERROR, "Include file includes itself (directly or through other files): " + file.path, line);

    ChargeText(file.bytes.size() + file.lines * kLineRecordBytes, TextGrowth::Include, file.path, line);
    const SourceLinePosition end = std::next(gCurrentLine);
    InsertSourceText(file.bytes, file.file, end);
    state_->Open(file, end);
}
