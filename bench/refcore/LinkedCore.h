// Registers, variables and kernels linked into the core as the simulator
// links them, and instructions encoded as the compiler encodes them.
#ifndef OLVEN_BENCH_REFCORE_LINKEDCORE_H
#define OLVEN_BENCH_REFCORE_LINKEDCORE_H

#include "BenchPicture.h"
#include "CoreOperands.h"
#include "RefCoreApi.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace refcore_bench {

class LinkedCore {
public:
    // `registers` registers of side x side, register r filled with
    // alignedPicture(.., r); `variables` variables holding 0.
    LinkedCore(uint32_t side, int registers, int variables, const std::vector<std::vector<float>>& kernels);
    ~LinkedCore();
    LinkedCore(const LinkedCore&) = delete;
    LinkedCore& operator=(const LinkedCore&) = delete;

    float* data(int r) { return storage_[static_cast<std::size_t>(r)].get(); }
    float value(int v) const { return variables_[static_cast<std::size_t>(v)].value; }

    // Encoded at `address`, one instruction per stride.
    void append(const char* name, std::initializer_list<CoreOperand> operands);
    const uint8_t* instruction(int32_t address) const;
    // Runs from address 0 until the program ends.
    void runProgram() const;

private:
    std::vector<AlignedBuffer> storage_;
    std::vector<CoreArray> arrays_;
    std::vector<CoreRegister> registers_;
    std::vector<CoreVariable> variables_;
    std::vector<CoreArray> kernelArrays_;
    std::vector<CoreKernel> kernels_;
    std::vector<std::vector<float>> coefficients_;
    std::vector<uint8_t> code_;
};

} // namespace refcore_bench

#endif
