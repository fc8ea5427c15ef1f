// The encoding: a fixed stride, unknown names, and bytes that are not a valid
// encoding (a corrupted .olven file) never make the core misbehave.
#include "CoreFixture.h"

#include <climits>
#include <cstring>

namespace refcore_test {
namespace {

using RefcoreEncoding = CoreFixture;

TEST_F(RefcoreEncoding, StrideIsFixedAndFitsTheCompilersBuffer)
{
    const int32_t stride = GetSoftICWStride();
    EXPECT_GT(stride, 0);
    EXPECT_LE(stride, CORE_ENCODE_BUFFER_SIZE);
    EXPECT_EQ(encode("add", {reg(0), reg(1), reg(2)}).size(), static_cast<std::size_t>(stride));
    EXPECT_EQ(encode("no such name", {}).size(), static_cast<std::size_t>(stride));
}

TEST_F(RefcoreEncoding, CreateSoftwareIcwRefusesMissingBuffers)
{
    CoreInstruction instruction = {};
    instruction.name = "end";
    int32_t length = 0;
    uint8_t buffer[CORE_ENCODE_BUFFER_SIZE];
    EXPECT_EQ(CreateSoftwareICW(nullptr, &length, &instruction), -1);
    EXPECT_EQ(CreateSoftwareICW(buffer, nullptr, &instruction), -1);
    // A nameless instruction encodes as unknown.
    EXPECT_EQ(CreateSoftwareICW(buffer, &length, nullptr), 0);
    EXPECT_EQ(Simulate(buffer), 1);
    EXPECT_TRUE(bResourceError());
}

TEST_F(RefcoreEncoding, NamesAreMatchedExactly)
{
    for (const char* name : {"End", "end ", "endd", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run(name, {number(0)}, 8), 9);
        EXPECT_TRUE(bResourceError());
        EXPECT_FALSE(bEndProgram());
    }
    run("end");
    EXPECT_TRUE(bEndProgram());
}

TEST_F(RefcoreEncoding, UnreadableBytesEndTheProgramAsAMissingResource)
{
    std::vector<uint8_t> zeros(static_cast<std::size_t>(GetSoftICWStride()), 0);
    EXPECT_EQ(Simulate(zeros.data()), 0);
    EXPECT_TRUE(bResourceError());
    EXPECT_TRUE(bEndProgram());
    Reset();
    EXPECT_EQ(Simulate(nullptr), 0);
    EXPECT_TRUE(bResourceError());
}

// Every single-byte corruption of an encoded instruction, executed against
// linked records: whatever it decodes to, the core stays inside them (the
// sanitizer build checks) and answers a usable next index.
TEST_F(RefcoreEncoding, CorruptedBytesNeverLeaveTheLinkedRecords)
{
    const int32_t a = addRegister(3, 3, 1.0f);
    const int32_t b = addRegister(2, 5, 1.0f);
    const int32_t x = addVariable(1.0f);
    addKernel(3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    addString("text");
    const std::vector<std::vector<uint8_t>> originals = {
        encode("convolve", {reg(a), reg(b), kernel(0)}, 4),
        encode("module", {variable(x), number(0), number(1), reg(a), string(0)}, 4),
        encode("set", {reg(b), variable(x), number(2), number(3)}, 4),
        encode("slider", {variable(x), number(2)}, 4),
    };
    for (const std::vector<uint8_t>& original : originals) {
        for (std::size_t offset = 0; offset < original.size(); ++offset) {
            for (uint8_t byte : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                std::vector<uint8_t> corrupted = original;
                corrupted[offset] = byte;
                Reset();
                SetPCStopper(-1);
                const int32_t next = Simulate(corrupted.data());
                ASSERT_GE(next, 0) << "offset " << offset;
                ClearInterrupt();
            }
        }
    }
}

TEST_F(RefcoreEncoding, AddressNearTheLimitStillGivesAValidNextIndex)
{
    EXPECT_EQ(run("tile", {number(0)}, INT32_MAX - 1), INT32_MAX);
    EXPECT_FALSE(bResourceError());
    EXPECT_EQ(run("tile", {number(0)}, INT32_MAX), 0);
    EXPECT_TRUE(bResourceError());
}

} // namespace
} // namespace refcore_test
