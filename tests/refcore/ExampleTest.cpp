// The bundled example end to end: OlvenComp compiles it with this core and
// without validity warnings, and the core runs the binary code it wrote to
// the message that reports edges.
#include "RefCoreApi.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace refcore_test {
namespace {

std::string readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The records of one section of a description file: the lines after its
// name and count.
std::vector<std::string> sectionLines(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    std::string line;
    // Finds the line equal to name, reads the next line as a count, then returns exactly that many
    // lines. For example "REGISTERS", "2" returns the two lines after them. stoi throws if the
    // count is not a number.
    while (std::getline(lines, line)) {
        if (line != name)
            continue;
        std::getline(lines, line);
        std::vector<std::string> records(static_cast<std::size_t>(std::stoi(line)));
        for (std::string& record : records)
            std::getline(lines, record);
        return records;
    }
    // A missing section is a non-fatal failure, and the empty result makes later loops do nothing.
    ADD_FAILURE() << "no section " << name;
    return {};
}

std::vector<std::string> fields(const std::string& record)
{
    std::vector<std::string> result;
    std::istringstream stream(record);
    std::string field;
    // Splits on commas. A trailing comma adds no empty field.
    while (std::getline(stream, field, ','))
        result.push_back(field);
    return result;
}

class RefcoreExample : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/refcore-example-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so pattern then names the created directory.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override
    {
        // The three files the test may create are removed first, because rmdir needs an empty
        // directory.
        for (const char* name : {"/edge_detect.ovs", "/edge_detect.olven", "/compiler.txt"})
            std::remove((directory_ + name).c_str());
        rmdir(directory_.c_str());
        // The records linked by the test are locals of the test body, so the core is unlinked from
        // them here.
        LinkRegisters(nullptr, 0);
        LinkVariables(nullptr, 0);
        LinkKernels(nullptr, 0);
        LinkStrings(nullptr, 0);
        ConnectIO(nullptr);
        Reset();
    }
    std::string directory_;
};

TEST_F(RefcoreExample, CompilesWithoutWarningsAndRunsToItsMessage)
{
    const std::string script = directory_ + "/edge_detect.ovs";
    { std::ofstream(script) << readFile(EXAMPLE_SCRIPT); }
    const std::string command =
        std::string("'") + OLVEN_COMPILER + "' '" + script + "' 1 > '" + directory_ + "/compiler.txt' 2>&1";
    const int status = std::system(command.c_str());
    const std::string report = readFile(directory_ + "/compiler.txt");
    ASSERT_EQ(status, 0) << report;
    EXPECT_EQ(report.find("WARNING:"), std::string::npos) << report;
    EXPECT_NE(report.find(" 0 WARNINGS, 0 ERRORS"), std::string::npos) << report;

    const std::string description = readFile(directory_ + "/edge_detect.olven");
    const std::string binaryMark = "BINARY-CODE\n";
    // Text sections come before the BINARY-CODE line and raw instruction bytes after it. The bytes
    // must be a whole number of strides.
    const std::size_t binaryStart = description.find(binaryMark);
    ASSERT_NE(binaryStart, std::string::npos);
    const std::string text = description.substr(0, binaryStart);
    const std::string code = description.substr(binaryStart + binaryMark.size());
    const auto stride = static_cast<std::size_t>(GetSoftICWStride());
    ASSERT_EQ(code.size() % stride, 0U);

    // The simulator's side of the records, as its loader would build them.
    std::vector<std::unique_ptr<std::vector<float>>> storage;
    std::vector<std::unique_ptr<CoreArray>> arrays;
    // Each array gets width times height zeroed floats. The unique_ptrs keep both the vector and
    // the CoreArray at fixed addresses while more are added.
    auto newArray = [&](uint32_t width, uint32_t height) {
        storage.push_back(std::make_unique<std::vector<float>>(std::size_t{width} * height, 0.0f));
        arrays.push_back(std::make_unique<CoreArray>(CoreArray{nullptr, storage.back()->data(), width, height}));
        return arrays.back().get();
    };
    std::vector<CoreRegister> registers;
    for (const std::string& record : sectionLines(text, "REGISTERS")) {
        const auto f = fields(record);
        CoreRegister reg = {};
        // Fields 1 and 2 of a register record are width and height.
        reg.data = newArray(static_cast<uint32_t>(std::stoul(f.at(1))), static_cast<uint32_t>(std::stoul(f.at(2))));
        registers.push_back(reg);
    }
    std::vector<CoreKernel> kernels;
    for (const std::string& record : sectionLines(text, "KERNELS")) {
        const auto f = fields(record);
        // Field 1 is the size n and fields 2 onward hold n*n coefficients, e.g. n = 3 reads fields
        // 2 to 10.
        const auto n = static_cast<uint32_t>(std::stoul(f.at(1)));
        CoreKernel kernel = {static_cast<uint8_t>(n), newArray(n, n)};
        for (std::size_t k = 0; k < std::size_t{n} * n; ++k)
            kernel.coefficients->data[k] = std::stof(f.at(2 + k));
        kernels.push_back(kernel);
    }
    // Variables only need their count, and they start zeroed.
    std::vector<CoreVariable> variables(sectionLines(text, "VARIABLES").size());
    std::vector<std::string> strings = sectionLines(text, "STRINGS");
    CoreIOBlock io = {};
    const auto sliders = sectionLines(text, "SLIDERS");
    for (std::size_t i = 0; i < sliders.size(); ++i)
        io.value[i] = std::stof(fields(sliders[i]).at(3));

    // Links the address of each vector element. The vectors are not resized afterwards, so these
    // addresses stay valid.
    auto link = [](auto& records, void (*linker)(void**, int32_t)) {
        std::vector<void*> pointers;
        for (auto& record : records)
            pointers.push_back(&record);
        linker(pointers.data(), static_cast<int32_t>(pointers.size()));
    };
    link(registers, LinkRegisters);
    link(variables, LinkVariables);
    link(kernels, LinkKernels);
    std::vector<void*> texts;
    for (std::string& s : strings)
        texts.push_back(s.data());
    LinkStrings(texts.data(), static_cast<int32_t>(texts.size()));
    ConnectIO(&io);
    Reset();

    // The simulator's run loop: a stopping interrupt ends it.
    const std::size_t count = code.size() / stride;
    std::size_t pc = 0;
    std::string message;
    int steps = 0;
    // Stops on end, on running past the last instruction, or after 100000 calls so a looping
    // program cannot hang the test.
    while (!bEndProgram() && pc < count && steps++ < 100000) {
        // The next index times the stride gives the byte offset of that instruction.
        pc = static_cast<std::size_t>(Simulate(reinterpret_cast<const uint8_t*>(code.data()) + pc * stride));
        ASSERT_FALSE(bResourceError()) << "before instruction " << pc;
        // A ShowMessage interrupt carries a string index as its data, and the first one ends the
        // run.
        if (interrupt() && interrupt_id() == ShowMessage) {
            message = strings.at(static_cast<std::size_t>(interrupt_data()));
            break;
        }
        // Any other request is cleared so it is not still pending at the next step.
        ClearInterrupt();
    }
    // rfind at position 0 returning 0 means the message starts with "Edges found".
    EXPECT_EQ(message.rfind("Edges found", 0), 0U) << message;

    // The drawn rectangle: 24 rows of 32 pixels of 100.
    float total = 0.0f;
    // The first storage belongs to the first register made. The expected sum is 24 * 32 * 100 =
    // 76800.
    for (float v : *storage.front())
        total += v;
    EXPECT_EQ(total, 24.0f * 32.0f * 100.0f);
}

} // namespace
} // namespace refcore_test
