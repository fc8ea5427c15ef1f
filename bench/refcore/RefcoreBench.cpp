// add on 1024 x 1024 registers through Simulate beside a plain loop, and
// convolve 3x3 and 5x5 through Simulate beside a naive four-nested loop.
#include "RefCoreApi.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kSide = 1024;
constexpr std::size_t kElements = std::size_t{kSide} * kSide;

struct AlignedFree {
    void operator()(float* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<float[], AlignedFree>;

AlignedBuffer alignedBuffer(std::size_t count, float fill)
{
    AlignedBuffer buffer(static_cast<float*>(std::aligned_alloc(16, count * sizeof(float))));
    for (std::size_t i = 0; i < count; ++i)
        buffer[i] = fill + static_cast<float>(i % 251);
    return buffer;
}

// Three 1024 x 1024 registers and one kernel linked into the core, as the
// simulator would link them.
class LinkedCore {
public:
    explicit LinkedCore(int kernelSize)
    {
        for (int r = 0; r < 3; ++r) {
            storage_[r] = alignedBuffer(kElements, static_cast<float>(r));
            arrays_[r] = CoreArray{nullptr, storage_[r].get(), kSide, kSide};
            registers_[r] = CoreRegister{};
            registers_[r].data = &arrays_[r];
            pointers_[r] = &registers_[r];
        }
        const auto n = static_cast<std::size_t>(kernelSize);
        coefficients_.assign(n * n, 0.0f);
        for (std::size_t k = 0; k < coefficients_.size(); ++k)
            coefficients_[k] = static_cast<float>(k % 5) - 2.0f;
        kernelArray_ = CoreArray{nullptr, coefficients_.data(), static_cast<uint32_t>(n), static_cast<uint32_t>(n)};
        kernel_ = CoreKernel{static_cast<uint8_t>(kernelSize), &kernelArray_};
        void* kernels[] = {&kernel_};
        LinkRegisters(pointers_, 3);
        LinkKernels(kernels, 1);
        Reset();
    }
    ~LinkedCore()
    {
        LinkRegisters(nullptr, 0);
        LinkKernels(nullptr, 0);
    }

    float* data(int r) { return storage_[r].get(); }
    const std::vector<float>& coefficients() const { return coefficients_; }

    std::vector<uint8_t> encode(const char* name, std::initializer_list<CoreOperand> operands)
    {
        CoreInstruction instruction = {};
        instruction.name = name;
        int position = 0;
        for (const CoreOperand& operand : operands)
            instruction.operands[position++] = operand;
        std::vector<uint8_t> bytes(CORE_ENCODE_BUFFER_SIZE);
        int32_t length = 0;
        CreateSoftwareICW(bytes.data(), &length, &instruction);
        return bytes;
    }

private:
    AlignedBuffer storage_[3];
    CoreArray arrays_[3] = {};
    CoreRegister registers_[3] = {};
    void* pointers_[3] = {};
    std::vector<float> coefficients_;
    CoreArray kernelArray_ = {};
    CoreKernel kernel_ = {};
};

CoreOperand operand(int32_t type, int32_t index)
{
    CoreOperand result = {};
    result.type = type;
    result.value.index = index;
    return result;
}

void simulateLoop(benchmark::State& state, const std::vector<uint8_t>& instruction, float* watched)
{
    for (auto _ : state) {
        Simulate(instruction.data());
        benchmark::DoNotOptimize(watched);
        benchmark::ClobberMemory();
    }
    if (bResourceError())
        state.SkipWithError("the core reported a missing resource");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kElements * sizeof(float) * 3));
}

void BM_AddThroughSimulate(benchmark::State& state)
{
    LinkedCore core(3);
    const auto add = core.encode("add", {operand(OPERAND_REGISTER, 2), operand(OPERAND_REGISTER, 0),
                                         operand(OPERAND_REGISTER, 1)});
    simulateLoop(state, add, core.data(2));
}
BENCHMARK(BM_AddThroughSimulate)->Unit(benchmark::kMicrosecond);

__attribute__((noinline)) void plainAdd(float* d, const float* a, const float* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = a[i] + b[i];
}

void BM_AddPlainLoop(benchmark::State& state)
{
    LinkedCore core(3);
    for (auto _ : state) {
        plainAdd(core.data(2), core.data(0), core.data(1), kElements);
        benchmark::DoNotOptimize(core.data(2));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kElements * sizeof(float) * 3));
}
BENCHMARK(BM_AddPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_ConvolveThroughSimulate(benchmark::State& state)
{
    LinkedCore core(static_cast<int>(state.range(0)));
    const auto convolve = core.encode("convolve", {operand(OPERAND_REGISTER, 2), operand(OPERAND_REGISTER, 0),
                                                   operand(OPERAND_KERNEL, 0)});
    simulateLoop(state, convolve, core.data(2));
}
BENCHMARK(BM_ConvolveThroughSimulate)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

// The definition written out directly: every term checks the border.
__attribute__((noinline)) void naiveConvolve(float* d, const float* a, int width, int height, const float* k, int n)
{
    const int c = n / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float total = 0.0f;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const int sx = x + i - c;
                    const int sy = y + j - c;
                    if (sx >= 0 && sx < width && sy >= 0 && sy < height)
                        total += k[j * n + i] * a[sy * width + sx];
                }
            d[y * width + x] = total;
        }
}

void BM_ConvolveNaiveLoop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    LinkedCore core(n);
    for (auto _ : state) {
        naiveConvolve(core.data(2), core.data(0), kSide, kSide, core.coefficients().data(), n);
        benchmark::DoNotOptimize(core.data(2));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kElements * sizeof(float) * 2));
}
BENCHMARK(BM_ConvolveNaiveLoop)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
