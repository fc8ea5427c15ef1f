// A test fixture that owns simulator-side records built through the contract
// header, links them into the core and runs single instructions through
// CreateSoftwareICW and Simulate.
#ifndef OLVEN_TESTS_REFCORE_COREFIXTURE_H
#define OLVEN_TESTS_REFCORE_COREFIXTURE_H

#include "CoreOperands.h"
#include "RefCoreApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace refcore_test {

// One encoded instruction, as the compiler would place it in the binary code.
std::vector<uint8_t> encode(const char* name, const std::vector<CoreOperand>& operands, int32_t address = 0);

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Each adds a record and links the whole list again, as a load does.
    int32_t addRegister(uint32_t width, uint32_t height, float fill = 0.0f);
    int32_t addVariable(float value = 0.0f);
    int32_t addKernel(int size, const std::vector<float>& coefficients);
    int32_t addKernelWithStorage(int size, uint32_t storageWidth, uint32_t storageHeight);
    int32_t addString(const std::string& text);

    // Encodes and executes one instruction at `address`; returns the next index.
    int32_t run(const char* name, const std::vector<CoreOperand>& operands = {number(0.0f)},
                int32_t address = 0);

    float& value(int32_t variableIndex);
    float* data(int32_t registerIndex);
    CoreRegister& registerRecord(int32_t registerIndex);
    void clearDirty();

    CoreIOBlock io = {};

private:
    struct OwnedArray {
        CoreArray array = {};
        std::vector<float> storage;
    };
    OwnedArray* newArray(uint32_t width, uint32_t height, uint32_t storageElements);
    void linkAll();

    std::vector<std::unique_ptr<OwnedArray>> arrays_;
    std::vector<std::unique_ptr<CoreRegister>> registers_;
    std::vector<std::unique_ptr<CoreVariable>> variables_;
    std::vector<std::unique_ptr<CoreKernel>> kernels_;
    std::vector<std::unique_ptr<std::string>> strings_;
};

} // namespace refcore_test

#endif
