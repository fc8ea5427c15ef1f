// Fixtures for the simulator's tests: a temporary folder, a writer of
// description files, and access to the fake core's test controls.
#ifndef OLVEN_TESTS_SIMULATOR_TESTSUPPORT_H
#define OLVEN_TESTS_SIMULATOR_TESTSUPPORT_H

#include "FakeInstruction.h"
#include "OlvenCore.h"

#include <string>
#include <vector>

// A folder under the system's temporary directory, removed with its
// contents when the object goes.
class cTempDir {
public:
    cTempDir();
    ~cTempDir();
    const std::string& Path() const { return sPath; }
    // Writes bytes to a file in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string sPath;
};

// The sections of a description file, written as the compiler writes them.
struct cDescription {
    std::string core = "fakecore";
    std::string debugInfo = "1";
    std::string palette = "0";
    std::vector<std::string> strings;
    std::vector<std::string> variables;
    std::vector<std::string> modules;
    std::vector<std::string> sliders;
    std::vector<std::string> registers;
    std::vector<std::string> kernels;
    std::vector<std::string> linkmaps;
    std::vector<std::string> userScript;
    std::vector<std::string> objectCode;
    std::string binaryCode;

    // The file's bytes; the object-code count is objectCode.size().
    std::string Text() const;
};

// The binary code of a fake-core program, one instruction per stride, each
// holding its own address.
std::string FakeCode(const std::vector<cFakeInstruction>& program);

// One object-code line per instruction, so that the count matches.
std::vector<std::string> ObjectLines(size_t count);

// The text with every control character shown as "_", for test names.
std::string Printable(const std::string& text);

// The folder the tests use as the program directory (cores/fakecore.so).
std::string TestProgramDir();

// The fake core's controls, reached in the library the simulator bound.
class cFakeCore {
public:
    cFakeCore();
    ~cFakeCore();
    std::string Log() const;
    void ClearLog() const;
    // The instructions simulated since the core was loaded; safe to read
    // while a run goes on on another thread.
    long Simulated() const;
    void SetStride(int32_t stride) const;
    void** Linked(int32_t which, int32_t* count) const;
    CoreIOBlock* IO() const;

private:
    void* pHandle = nullptr;
};

#endif
