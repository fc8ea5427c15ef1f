// The listing's numbering against the compiler's: a script with nested
// macro calls is compiled by OlvenComp for refcore, and every code row of
// its USER-SCRIPT section must show the address of the instruction the
// compiler made from it.
#include "CodeRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <ftw.h>
#include <unistd.h>

namespace {

// Both directories are string literals given by the build, joined to the file names here.
const std::string kBinDir = OLVEN_BIN_DIR "/";
const std::string kScript = OLVEN_TEST_SCRIPT_DIR "/numbering.ovs";

// getline drops each '\n', so a final newline adds no empty line, while a last line without a
// newline is still kept.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::string& path)
{
    // Read in binary mode, so the bytes, carriage returns included, reach the parser as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The records of a counted section: the lines after its keyword and count.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& keyword)
{
    // The first line equal to the keyword wins, the line after it holds the record count, and the
    // records follow; the result is empty when the keyword is absent. The bound i + 1 makes sure
    // the count line exists.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == keyword) {
            const size_t count = std::stoul(lines[i + 1]);
            return std::vector<std::string>(lines.begin() + i + 2, lines.begin() + i + 2 + count);
        }
    }
    return {};
}

// One OBJECT-CODE record: an address, the script line it came from (negative for instructions the
// compiler adds itself, as the test reads them) and the instruction name.
struct Instruction {
    int address;
    int line;
    std::string name;
};

class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the XXXXXX in `pattern` in place, so `pattern` then holds the new
        // directory; an empty path means it could not be made.
        char pattern[] = "/tmp/olven-listing-XXXXXX";
        path = mkdtemp(pattern) ? pattern : "";
    }
    ~TempDir()
    {
        // FTW_DEPTH visits a directory's contents before the directory itself, so each remove
        // finds the directory already empty; FTW_PHYS does not follow symbolic links, and 8 is the
        // most descriptors nftw may hold open.
        if (!path.empty())
            nftw(path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 8,
                 FTW_DEPTH | FTW_PHYS);
    }
    std::string path;
};

// Applies the listing's tab rule (four blanks each), so a row's text can be found in its displayed
// item.
std::string WithoutTabs(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\t' ? std::string("    ") : std::string(1, c);
    return out;
}

TEST(ListingCompilerNumbering, CodeRowsShowTheCompilersInstructionAddresses)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string script = dir.path + "/numbering.ovs";
    // The script is copied into the temporary directory; the test then reads numbering.olven from
    // that same directory.
    std::ofstream(script, std::ios::binary) << ReadFile(kScript);
    // Paths are single-quoted for the shell, and both output streams go to compile.log, which is
    // printed if the compiler fails.
    const std::string command =
        "'" + kBinDir + "OlvenComp' '" + script + "' > '" + dir.path + "/compile.log' 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << ReadFile(dir.path + "/compile.log");

    const std::string olven = ReadFile(dir.path + "/numbering.olven");
    // Only the text before the binary section is split into lines; if the marker is absent, find
    // gives npos and the whole file is kept.
    const std::string text = olven.substr(0, olven.find("\nBINARY-CODE\n"));
    const std::vector<std::string> lines = SplitLines(text);
    std::string listing;
    for (const std::string& line : Section(lines, "USER-SCRIPT"))
        listing += line + "\n";
    std::vector<Instruction> instructions;
    for (const std::string& line : Section(lines, "OBJECT-CODE")) {
        std::istringstream fields(line);
        Instruction instruction;
        fields >> instruction.address >> instruction.line >> instruction.name;
        instructions.push_back(instruction);
    }
    // More than five instructions, so a near-empty output cannot pass the comparison by accident.
    ASSERT_GT(instructions.size(), 5u);
    const std::vector<std::string> source = SplitLines(ReadFile(kScript));

    cCodeRows rows;
    rows.Load(listing);
    // Open every macro call that can be reached.
    for (long item = 0; item < rows.ItemCount(); ++item) {
        if (rows.ItemText(item).find("[+]") != std::string::npos)
            rows.ToggleMacro(item);
    }

    // Rows() includes hidden rows, so every instruction is compared even when its row cannot be
    // shown; call rows are left out because they own no address.
    std::vector<const cCodeLine*> codeRows;
    for (const cCodeLine& line : rows.Rows()) {
        if (line.executable && !line.macroCall)
            codeRows.push_back(&line);
    }
    ASSERT_EQ(instructions.size(), codeRows.size());
    for (size_t i = 0; i < instructions.size(); ++i) {
        const Instruction& instruction = instructions[i];
        const cCodeLine& row = *codeRows[i];
        SCOPED_TRACE(instruction.name + " at " + std::to_string(instruction.address));
        EXPECT_EQ(instruction.address, row.address);
        // A compiler-made instruction must read as its name with "(0)", for example
        // "start_macro(0)". A depth-0 row must equal its script line, while deeper rows are not
        // checked against the script.
        if (instruction.line < 0) {
            EXPECT_EQ(instruction.name + "(0)", row.text);
        } else if (row.depth == 0) {
            EXPECT_EQ(source.at(instruction.line), row.text);
        }
        // Only rows with a visible item are checked on screen. For address 12, "%5d" gives "
        // 12", so the first ten characters must be "   12    :".
        if (row.row >= 0) {
            EXPECT_EQ(row.row, rows.ItemOfAddress(instruction.address));
            char number[8];
            std::snprintf(number, sizeof number, "%5d", instruction.address);
            EXPECT_EQ(std::string(number) + "    :", rows.ItemText(row.row).substr(0, 10));
            EXPECT_NE(std::string::npos, rows.ItemText(row.row).find(WithoutTabs(row.text)));
        }
    }
}

} // namespace
