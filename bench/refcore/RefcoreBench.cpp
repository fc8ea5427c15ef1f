// The core's array instructions through Simulate, each beside a baseline that
// does the same arithmetic on the same values in the same run: plain loops,
// and OpenCV where it is installed (OpenCvBaselines.cpp).
#include "BenchRatios.h"
#include "CoreState.h"
#include "LinkedCore.h"
#include "SimdLevel.h"

#include <benchmark/benchmark.h>

namespace refcore_bench {
namespace {

using namespace refcore_test;

// 1024 x 1024 = 1048576 floats in each large register.
constexpr std::size_t kLargeElements = std::size_t{kLargeSide} * kLargeSide;

void simulateLoop(benchmark::State& state, const LinkedCore& core, std::size_t bytesPerIteration)
{
    // Only the instruction at address 0 runs, with no Reset between iterations, so each iteration
    // repeats that single instruction.
    for (auto _ : state) {
        Simulate(core.instruction(0));
        benchmark::ClobberMemory();
    }
    // The core's resource flag is read only after the loop, so reading it costs nothing inside the
    // timed part.
    if (bResourceError())
        state.SkipWithError("the core reported a missing resource");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesPerIteration));
}

// Three 1024 x 1024 registers and a variable; one instruction at address 0
// that reads register 0 (and 1) and writes register 2 or the variable.
void BM_Simulate(benchmark::State& state, const char* name, int32_t destinationType, int sources)
{
    LinkedCore core(kLargeSide, 3, 1, {});
    // A register destination is register 2, clear of sources 0 and 1; a variable destination is
    // variable 0, the only variable created.
    const CoreOperand destination = typed(destinationType, destinationType == OPERAND_REGISTER ? 2 : 0);
    if (sources == 2)
        core.append(name, {destination, reg(0), reg(1)});
    else
        core.append(name, {destination, reg(0)});
    // Counts the registers read plus the one written: add touches 2 + 1 = 3 registers, or 12 MiB
    // per iteration, while sum touches 1 + 0 = 1, because its result goes to a variable.
    const std::size_t registersTouched = static_cast<std::size_t>(sources) + (destinationType == OPERAND_REGISTER);
    simulateLoop(state, core, kLargeElements * sizeof(float) * registersTouched);
}
BENCHMARK_CAPTURE(BM_Simulate, add, "add", OPERAND_REGISTER, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Simulate, multiply, "multiply", OPERAND_REGISTER, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Simulate, load, "load", OPERAND_REGISTER, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Simulate, sum, "sum", OPERAND_VARIABLE, 1)->Unit(benchmark::kMicrosecond);

__attribute__((noinline)) void plainAdd(float* d, const float* a, const float* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = a[i] + b[i];
}

__attribute__((noinline)) void plainMultiply(float* d, const float* a, const float* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = a[i] * b[i];
}

__attribute__((noinline)) void plainCopy(float* d, const float* a, const float*, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = a[i];
}

// The same contract as the core's sum: double total, nearest float stored.
__attribute__((noinline)) void plainSum(float* d, const float* a, const float*, std::size_t n)
{
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        total += a[i];
    d[0] = static_cast<float>(total);
}

using PlainLoop = void (*)(float*, const float*, const float*, std::size_t);

void BM_Plain(benchmark::State& state, PlainLoop loop, int registersTouched)
{
    // The core is built only for its aligned registers, so these loops read the same values as
    // BM_Simulate: register 0 holds i % 251 and register 1 holds one more.
    LinkedCore core(kLargeSide, 3, 0, {});
    for (auto _ : state) {
        // The destination is always register 2, and plainSum writes its total into that register's
        // first element only.
        loop(core.data(2), core.data(0), core.data(1), kLargeElements);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeElements * sizeof(float) *
                                                 static_cast<std::size_t>(registersTouched)));
}
BENCHMARK_CAPTURE(BM_Plain, add, plainAdd, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Plain, multiply, plainMultiply, 3)->Unit(benchmark::kMicrosecond);
// Bytes are counted as in BM_Simulate: copy reads one register and writes one, and sum only reads
// one.
BENCHMARK_CAPTURE(BM_Plain, load, plainCopy, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Plain, sum, plainSum, 1)->Unit(benchmark::kMicrosecond);

void BM_ConvolveSimulate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // One kernel of n x n mixedKernel coefficients, linked as kernel 0.
    LinkedCore core(kLargeSide, 3, 0, {mixedKernel(n)});
    core.append("convolve", {reg(2), reg(0), kernel(0)});
    // Each output float needs one input float read and one written, so 2 x 4 MiB is counted per
    // iteration, and the kernel's reads are not counted.
    simulateLoop(state, core, kLargeElements * sizeof(float) * 2);
}
BENCHMARK(BM_ConvolveSimulate)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

// The same on each instruction-set path this machine runs (0 SSE2, 1 AVX2 +
// FMA, 2 AVX-512), where BM_ConvolveSimulate takes the widest.
void BM_ConvolvePath(benchmark::State& state)
{
    const auto level = static_cast<refcore::SimdLevel>(state.range(1));
    if (level > refcore::detectSimdLevel()) {
        state.SkipWithError("this processor lacks the path's instructions");
        return;
    }
    // The level is forced in the core's global state for this run and set back to the detected
    // level afterwards, so later benchmarks again see the widest path.
    refcore::gCore.simdLevel = level;
    BM_ConvolveSimulate(state);
    refcore::gCore.simdLevel = refcore::detectSimdLevel();
}
// Runs every pair of kernel side and level, for example BM_ConvolvePath/5/1 for a 5 x 5 kernel on
// level 1.
BENCHMARK(BM_ConvolvePath)->ArgsProduct({{3, 5}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// The definition written out directly, every term checking the border: the
// baseline that needs no OpenCV.
__attribute__((noinline)) void naiveConvolve(float* d, const float* a, int width, int height, const float* k, int n)
{
    // c is the kernel's centre offset: n = 3 gives 1, and n = 5 gives 2.
    const int c = n / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float total = 0.0f;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const int sx = x + i - c;
                    const int sy = y + j - c;
                    // Terms outside the picture are dropped, which reads them as 0: at x = 0 with
                    // n = 3, i = 0 gives sx = -1, which is skipped.
                    if (sx >= 0 && sx < width && sy >= 0 && sy < height)
                        total += k[j * n + i] * a[sy * width + sx];
                }
            d[y * width + x] = total;
        }
}

void BM_ConvolveNaive(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // The core is built with no kernels, only for its registers, so the picture is the same one
    // that BM_ConvolveSimulate convolves.
    LinkedCore core(kLargeSide, 3, 0, {});
    const std::vector<float> kernel = mixedKernel(n);
    const int side = static_cast<int>(kLargeSide);
    for (auto _ : state) {
        naiveConvolve(core.data(2), core.data(0), side, side, kernel.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeElements * sizeof(float) * 2));
}
BENCHMARK(BM_ConvolveNaive)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

// The edge program of bench/simulator as the compiler encodes it, run through
// the core alone: two Sobel convolutions, two squares, a sum of both, the
// total and a threshold on it.
void BM_EdgeProgramCore(benchmark::State& state)
{
    // Register numbers 0 to 3 and variable numbers 0 and 1, matching what the core below creates.
    enum { Image, Gx, Gy, Edges };
    enum { Strength, Found };
    LinkedCore core(kEdgeSide, 4, 2, {kSobelX, kSobelY});
    core.append("convolve", {reg(Gx), reg(Image), kernel(0)});
    core.append("convolve", {reg(Gy), reg(Image), kernel(1)});
    core.append("multiply", {reg(Gx), reg(Gx), reg(Gx)});
    core.append("multiply", {reg(Gy), reg(Gy), reg(Gy)});
    core.append("add", {reg(Edges), reg(Gx), reg(Gy)});
    core.append("sum", {variable(Strength), reg(Edges)});
    // Found becomes 1 only when Strength > 1000; otherwise the else branch loads 0.
    core.append("if", {variable(Strength), equality(EQUALITY_GREATER), number(1000.0f)});
    core.append("load", {variable(Found), number(1.0f)});
    core.append("else", {number(0.0f)});
    core.append("load", {variable(Found), number(0.0f)});
    core.append("endif", {number(0.0f)});
    core.append("end", {number(0.0f)});
    for (auto _ : state) {
        // runProgram resets the core each time, so every iteration starts again at address 0.
        core.runProgram();
        benchmark::ClobberMemory();
    }
    // Found is read only from the last iteration.
    if (core.value(Found) != 1.0f)
        state.SkipWithError("the program did not find the edges");
}
BENCHMARK(BM_EdgeProgramCore)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace refcore_bench

int main(int argc, char** argv)
{
    // Each pair puts a core benchmark beside its baseline by their registered names, where a /n
    // suffix is the Arg value; the OpenCV names come from OpenCvBaselines.cpp.
    return bench_ratios::runWithRatios(argc, argv, {
        {"BM_Simulate/add", "BM_Plain/add"},
        {"BM_Simulate/multiply", "BM_Plain/multiply"},
        {"BM_Simulate/load", "BM_Plain/load"},
        {"BM_Simulate/sum", "BM_Plain/sum"},
        {"BM_ConvolveSimulate/3", "BM_ConvolveNaive/3"},
        {"BM_ConvolveSimulate/5", "BM_ConvolveNaive/5"},
        {"BM_ConvolveSimulate/3", "BM_ConvolveOpenCV/3"},
        {"BM_ConvolveSimulate/5", "BM_ConvolveOpenCV/5"},
        {"BM_ConvolvePath/3/0", "BM_ConvolveOpenCV/3"},
        {"BM_ConvolvePath/5/0", "BM_ConvolveOpenCV/5"},
        {"BM_ConvolvePath/3/1", "BM_ConvolveOpenCV/3"},
        {"BM_ConvolvePath/5/1", "BM_ConvolveOpenCV/5"},
        {"BM_ConvolvePath/3/2", "BM_ConvolveOpenCV/3"},
        {"BM_ConvolvePath/5/2", "BM_ConvolveOpenCV/5"},
        {"BM_ConvolveSimulate/3", "BM_ConvolveOpenCVDefaultThreads/3"},
        {"BM_ConvolveSimulate/5", "BM_ConvolveOpenCVDefaultThreads/5"},
        {"BM_EdgeProgramCore", "BM_EdgeStepsOpenCV"},
    });
}
