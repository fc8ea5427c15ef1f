/*
 * Builds the inputs and controls for the simulator tests. cTempDir makes a unique folder under the
 * system's temporary directory, Write puts files in it, and the destructor deletes it with its
 * contents. cDescription::Text joins fixed header lines, three single-line fields, nine counted
 * sections and the raw binary code. FakeCode and ObjectLines make a binary part and an object-code
 * part of matching length. cFakeCore loads the fake core library from the test program directory
 * and looks up one exported function by name on each call.
 */
#include "TestSupport.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

cTempDir::cTempDir()
{
    // mkdtemp replaces the trailing run of six X's in the string's own buffer, so on success
    // pattern holds the name of the folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "olven-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    // The trailing slash lets Write and callers append a file name directly.
    sPath = pattern + "/";
}

cTempDir::~cTempDir()
{
    // The error_code overload keeps remove_all from throwing inside a destructor; a folder that
    // cannot be deleted is left behind silently.
    std::error_code error;
    std::filesystem::remove_all(sPath, error);
}

std::string cTempDir::Write(const std::string& name, const std::string& bytes) const
{
    std::string path = sPath + name;
    // Binary mode writes the bytes unchanged, and the temporary stream is flushed and closed at
    // the end of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

namespace {

// Writes the keyword, a line with the entry count, then one entry per line. "KERNELS" with {"a",
// "b"} appends "KERNELS\n2\na\nb\n"; an empty vector still writes the keyword and "0".
void Section(std::string& text, const char* keyword, const std::vector<std::string>& lines)
{
    text += keyword;
    text += "\n" + std::to_string(lines.size()) + "\n";
    for (const std::string& line : lines) {
        text += line + "\n";
    }
}

} // namespace

std::string cDescription::Text() const
{
    std::string text = "OLVEN Simulation Description Version 3.0\nDO NOT ALTER THIS FILE!!!\n\n";
    // These three fields follow their keywords directly, with no count line.
    text += "CORE\n" + core + "\nDEBUG-INFO\n" + debugInfo + "\nPALETTE\n" + palette + "\n";
    Section(text, "STRINGS", strings);
    Section(text, "VARIABLES", variables);
    Section(text, "MODULES", modules);
    Section(text, "SLIDERS", sliders);
    Section(text, "REGISTERS", registers);
    Section(text, "KERNELS", kernels);
    Section(text, "LINKMAPS", linkmaps);
    Section(text, "USER-SCRIPT", userScript);
    Section(text, "OBJECT-CODE", objectCode);
    // The binary code goes last, as is, with no count and no trailing newline.
    return text + "BINARY-CODE\n" + binaryCode;
}

std::string FakeCode(const std::vector<cFakeInstruction>& program)
{
    std::string bytes;
    // Each copy's address is overwritten with its index, so callers need not number instructions.
    // The output is program.size() * sizeof(cFakeInstruction) raw bytes.
    for (size_t i = 0; i < program.size(); ++i) {
        cFakeInstruction in = program[i];
        in.address = static_cast<int32_t>(i);
        bytes.append(reinterpret_cast<const char*>(&in), sizeof in);
    }
    return bytes;
}

std::vector<std::string> ObjectLines(size_t count)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i) {
        // Every line is its index followed by the same fixed text.
        lines.push_back(std::to_string(i) + " 0 op NONE 0 NONE 0 NONE 0 NONE 0 NONE 0 NONE 0 NONE 0 NONE 0 ");
    }
    return lines;
}

std::string Printable(const std::string& text)
{
    std::string shown = text;
    for (char& c : shown) {
        // The cast to unsigned char keeps bytes 128 and above, which are negative as signed char,
        // out of the replacement; only 0 to 31 become '_'.
        if (static_cast<unsigned char>(c) < 32) {
            c = '_';
        }
    }
    return shown;
}

std::string TestProgramDir()
{
    // The build supplies this value, and a file path is appended to it directly.
    return OLVEN_TEST_PROGRAM_DIR;
}

namespace {

template <typename Fn>
Fn Symbol(void* handle, const char* name)
{
    // Looks the name up in the loaded library on every call and casts the address to the function
    // type Fn.
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

} // namespace

// dlopen hands back the existing handle for a library that is already loaded, so these controls
// act on that library's state. RTLD_NOW resolves all of its symbols at load.
cFakeCore::cFakeCore() : pHandle(dlopen((TestProgramDir() + "cores/fakecore.so").c_str(), RTLD_NOW))
{
    if (pHandle == nullptr) {
        throw std::runtime_error(dlerror());
    }
    // Resets the stride, sets the PC stopper to -1 and clears the log, so each fixture starts from
    // the same state whatever earlier tests left in the shared library.
    SetStride(kFakeStride);
    reinterpret_cast<void (*)(int32_t)>(dlsym(pHandle, "SetPCStopper"))(-1);
    ClearLog();
}

cFakeCore::~cFakeCore()
{
    // Drops this object's reference to the library.
    dlclose(pHandle);
}

std::string cFakeCore::Log() const
{
    return Symbol<const char* (*)()>(pHandle, "FakeCore_Log")();
}

void cFakeCore::ClearLog() const
{
    Symbol<void (*)()>(pHandle, "FakeCore_ClearLog")();
}

long cFakeCore::Simulated() const
{
    return Symbol<long (*)()>(pHandle, "FakeCore_Simulated")();
}

void cFakeCore::SetStride(int32_t stride) const
{
    Symbol<void (*)(int32_t)>(pHandle, "FakeCore_SetStride")(stride);
}

void** cFakeCore::Linked(int32_t which, int32_t* count) const
{
    return Symbol<void** (*)(int32_t, int32_t*)>(pHandle, "FakeCore_Linked")(which, count);
}

CoreIOBlock* cFakeCore::IO() const
{
    return Symbol<CoreIOBlock* (*)()>(pHandle, "FakeCore_IO")();
}
