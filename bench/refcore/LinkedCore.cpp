/*
 * Builds a core whose registers, variables and kernels live in this object's vectors, links their
 * addresses into the core and clears those links on destruction. Each instruction is encoded into
 * code_ at one stride per address, and runProgram follows the addresses that Simulate returns.
 */
#include "LinkedCore.h"

namespace refcore_bench {
namespace {

// The side of a square kernel of `count` coefficients.
uint32_t kernelSide(std::size_t count)
{
    // Finds the smallest side whose square holds count: 9 gives 3, 25 gives 5, 10 gives 4 and 0
    // gives 0.
    uint32_t side = 0;
    while (std::size_t{side} * side < count)
        ++side;
    return side;
}

} // namespace

LinkedCore::LinkedCore(uint32_t side, int registers, int variables, const std::vector<std::vector<float>>& kernels)
    : arrays_(static_cast<std::size_t>(registers)), registers_(static_cast<std::size_t>(registers)),
      variables_(static_cast<std::size_t>(variables)), kernelArrays_(kernels.size()), kernels_(kernels.size()),
      coefficients_(kernels)
{
    const std::size_t elements = std::size_t{side} * side;
    std::vector<void*> registerPointers;
    for (std::size_t r = 0; r < registers_.size(); ++r) {
        // Register r holds r + i % 251, so registers 0 and 1 differ by 1 everywhere.
        storage_.push_back(alignedPicture(elements, static_cast<float>(r)));
        arrays_[r] = CoreArray{nullptr, storage_[r].get(), side, side};
        registers_[r].data = &arrays_[r];
        registerPointers.push_back(&registers_[r]);
    }
    std::vector<void*> variablePointers;
    for (CoreVariable& variable : variables_)
        variablePointers.push_back(&variable);
    std::vector<void*> kernelPointers;
    for (std::size_t k = 0; k < kernels_.size(); ++k) {
        const uint32_t n = kernelSide(coefficients_[k].size());
        kernelArrays_[k] = CoreArray{nullptr, coefficients_[k].data(), n, n};
        // The side is narrowed to uint8_t, so it stays exact only up to 255.
        kernels_[k] = CoreKernel{static_cast<uint8_t>(n), &kernelArrays_[k]};
        kernelPointers.push_back(&kernels_[k]);
    }
    // Linking waits until every vector is filled, and registers_, variables_ and kernels_ never
    // resize afterwards, so the linked addresses stay fixed.
    LinkRegisters(registerPointers.data(), static_cast<int32_t>(registerPointers.size()));
    LinkVariables(variablePointers.data(), static_cast<int32_t>(variablePointers.size()));
    LinkKernels(kernelPointers.data(), static_cast<int32_t>(kernelPointers.size()));
    Reset();
}

LinkedCore::~LinkedCore()
{
    // Clears the links before the members they point into are destroyed.
    LinkRegisters(nullptr, 0);
    LinkVariables(nullptr, 0);
    LinkKernels(nullptr, 0);
}

void LinkedCore::append(const char* name, std::initializer_list<CoreOperand> operands)
{
    const std::size_t stride = static_cast<std::size_t>(GetSoftICWStride());
    CoreInstruction instruction = {};
    // The address is the number of whole strides already in code_, so after two instructions it is
    // 2.
    instruction.address = static_cast<int32_t>(code_.size() / stride);
    instruction.name = name;
    int position = 0;
    for (const CoreOperand& each : operands)
        instruction.operands[position++] = each;
    std::vector<uint8_t> bytes(CORE_ENCODE_BUFFER_SIZE);
    int32_t length = 0;
    CreateSoftwareICW(bytes.data(), &length, &instruction);
    code_.insert(code_.end(), bytes.begin(), bytes.begin() + length);
}

const uint8_t* LinkedCore::instruction(int32_t address) const
{
    return code_.data() + static_cast<std::size_t>(address) * static_cast<std::size_t>(GetSoftICWStride());
}

void LinkedCore::runProgram() const
{
    Reset();
    const auto length = static_cast<int32_t>(code_.size() / static_cast<std::size_t>(GetSoftICWStride()));
    int32_t next = 0;
    // Stops at the core's end flag, or when Simulate returns an address outside 0 to length - 1.
    while (!bEndProgram() && next >= 0 && next < length)
        next = Simulate(instruction(next));
}

} // namespace refcore_bench
