// The simulator's own costs: drawing a register through the palette, and a
// compiled edge-detection program run headless through refcore, each beside
// a baseline measured in the same run.
#include "BenchRatios.h"
#include "HeadlessRunHost.h"
#include "Simulation.h"
#include "Array.h"
#include "Palette.h"
#include "Register.h"
#include "Variable.h"

#include "CoreInterface.h"

#include <wx/image.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRenderSize = 1024;
constexpr int kEdgeSize = 512;

// Values over the whole range of palette 0, with NaNs and values outside it.
void FillTestPicture(float* data, size_t width, size_t height)
{
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            // v runs from -130 to 129 in a diagonal pattern: x = 1, y = 2 gives (7 + 26) % 260 -
            // 130 = -97.
            float v = static_cast<float>((x * 7 + y * 13) % 260) - 130.0f;
            // Points where x + y is a multiple of 997, such as (0, 0) and (996, 1), get NaN
            // instead.
            data[y * width + x] = (x + y) % 997 == 0 ? NAN : v;
        }
    }
}

void BM_RenderRegister1024(benchmark::State& state)
{
    SetPalette(0);
    cRegister reg(kRenderSize, kRenderSize, "picture");
    FillTestPicture(reg.data->GetData(), kRenderSize, kRenderSize);
    for (auto _ : state) {
        // dirty is set each iteration, so every Render call is made on a register marked as
        // changed, as the ratio benchmark below also does.
        reg.dirty = true;
        benchmark::DoNotOptimize(reg.Render()->GetData());
    }
    // Items are the values drawn: 1048576 per iteration.
    state.SetItemsProcessed(state.iterations() * kRenderSize * kRenderSize);
}
BENCHMARK(BM_RenderRegister1024)->Unit(benchmark::kMillisecond);

// Baseline: the least a drawing loop does, one grey byte triple per value.
void GreyCopy(const std::vector<float>& values, std::vector<unsigned char>& pixels)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // The level is the low byte of the value's integer part: -97 gives 159, and 100 gives 100.
        unsigned char level = static_cast<unsigned char>(static_cast<int>(values[i]) & 0xFF);
        pixels[3 * i] = pixels[3 * i + 1] = pixels[3 * i + 2] = level;
    }
    // These keep the pixel stores from being dropped as unused.
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
}

void BM_RenderBaselineGreyCopy1024(benchmark::State& state)
{
    std::vector<float> values(size_t(kRenderSize) * kRenderSize);
    FillTestPicture(values.data(), kRenderSize, kRenderSize);
    std::vector<unsigned char> pixels(values.size() * 3);
    for (auto _ : state) {
        GreyCopy(values, pixels);
    }
    state.SetItemsProcessed(state.iterations() * kRenderSize * kRenderSize);
}
BENCHMARK(BM_RenderBaselineGreyCopy1024)->Unit(benchmark::kMillisecond);

// The two above taking turns within each iteration, so that both meet the
// same load on a busy machine; the counter is the palette drawing's time over
// the grey copy's.
void BM_RenderRatioToGreyCopy1024(benchmark::State& state)
{
    SetPalette(0);
    cRegister reg(kRenderSize, kRenderSize, "picture");
    FillTestPicture(reg.data->GetData(), kRenderSize, kRenderSize);
    // The grey copy gets the register's own values, so both halves work on the same numbers.
    std::vector<float> values(reg.data->GetData(), reg.data->GetData() + reg.data->GetSize());
    std::vector<unsigned char> pixels(values.size() * 3);
    std::chrono::duration<double> rendering{0}, copying{0};
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        reg.dirty = true;
        benchmark::DoNotOptimize(reg.Render()->GetData());
        // This single time stamp both ends the drawing's interval and starts the copy's, so
        // neither interval includes the other.
        auto rendered = std::chrono::steady_clock::now();
        GreyCopy(values, pixels);
        copying += std::chrono::steady_clock::now() - rendered;
        rendering += rendered - start;
    }
    // Both totals cover every iteration: 3 s of drawing against 1 s of copying gives a ratio of
    // 3.0.
    state.counters["ratio"] = rendering.count() / copying.count();
}
BENCHMARK(BM_RenderRatioToGreyCopy1024)->Unit(benchmark::kMillisecond);

void FrameRate(benchmark::State& state)
{
    // kIsRate divides the iteration count by the elapsed time, which gives program runs per
    // second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EdgeProgramSimulated512(benchmark::State& state)
{
    cSimulation sim(std::string(OLVEN_BIN_DIR) + "/");
    cLoadResult result = sim.Load(OLVEN_BENCH_EDGE_PROGRAM);
    if (!result.bLoaded) {
        state.SkipWithError(result.sMessage.c_str());
        return;
    }
    // Register 0 is written as 512 x 512 values, so the loaded program's register 0 must hold at
    // least that many.
    FillTestPicture(sim.pRegisters[0]->data->GetData(), kEdgeSize, kEdgeSize);
    cHeadlessRunHost host;
    for (auto _ : state) {
        // Each iteration rewinds the program counter and resets the core, so RunHeadless starts
        // the program again from address 0.
        sim.nPC = 0;
        sim.pCore->Reset();
        cRunEnd end = RunHeadless(sim, host);
        // A run that stops unfinished ends the benchmark with an error, rather than timing a
        // partial program.
        if (!end.bFinished) {
            state.SkipWithError("the program did not finish");
            return;
        }
    }
    FrameRate(state);
}
BENCHMARK(BM_EdgeProgramSimulated512)->Unit(benchmark::kMillisecond);

// The same arithmetic in plain C++: a 3 x 3 convolution with zeros outside
// the picture, terms added in the order of the definition; the interior runs
// without bounds tests so that the compiler vectorises it.
float Tap(const float* src, int width, int height, int x, int y)
{
    // Reads outside the picture give 0, so border sums treat missing neighbours as zero.
    return (x >= 0 && x < width && y >= 0 && y < height) ? src[y * width + x] : 0.0f;
}

void ConvolveBorderPixel(float* dst, const float* src, int width, int height, const float* k, int x, int y)
{
    float sum = 0.0f;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Terms are added in the same j, i order as the interior sums, k[0] to k[8], so both
            // paths add in one order.
            sum += k[j * 3 + i] * Tap(src, width, height, x + i - 1, y + j - 1);
        }
    }
    dst[y * width + x] = sum;
}

// __restrict requires that dst and src do not overlap, so a picture cannot be convolved in place.
void Convolve3(float* __restrict dst, const float* __restrict src, int width, int height, const float* k)
{
    for (int y = 0; y < height; ++y) {
        // The first and last rows have neighbours outside the picture at every x, so each of their
        // pixels goes through the checked path.
        if (y == 0 || y == height - 1) {
            for (int x = 0; x < width; ++x) {
                ConvolveBorderPixel(dst, src, width, height, k, x, y);
            }
            continue;
        }
        const float* above = src + (y - 1) * width;
        const float* row = src + y * width;
        const float* below = src + (y + 1) * width;
        float* out = dst + y * width;
        // Interior columns 1 to width - 2 read all nine neighbours unchecked; columns 0 and width
        // - 1 are handled below.
        for (int x = 1; x < width - 1; ++x) {
            float sum = 0.0f;
            sum += k[0] * above[x - 1];
            sum += k[1] * above[x];
            sum += k[2] * above[x + 1];
            sum += k[3] * row[x - 1];
            sum += k[4] * row[x];
            sum += k[5] * row[x + 1];
            sum += k[6] * below[x - 1];
            sum += k[7] * below[x];
            sum += k[8] * below[x + 1];
            out[x] = sum;
        }
        ConvolveBorderPixel(dst, src, width, height, k, 0, y);
        ConvolveBorderPixel(dst, src, width, height, k, width - 1, y);
    }
}

void BM_EdgeProgramDirect512(benchmark::State& state)
{
    const size_t n = size_t(kEdgeSize) * kEdgeSize;
    std::vector<float> image(n), gx(n), gy(n), edges(n);
    FillTestPicture(image.data(), kEdgeSize, kEdgeSize);
    const float sobelX[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    const float sobelY[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
    for (auto _ : state) {
        Convolve3(gx.data(), image.data(), kEdgeSize, kEdgeSize, sobelX);
        Convolve3(gy.data(), image.data(), kEdgeSize, kEdgeSize, sobelY);
        for (size_t i = 0; i < n; ++i) {
            gx[i] = gx[i] * gx[i];
        }
        for (size_t i = 0; i < n; ++i) {
            gy[i] = gy[i] * gy[i];
        }
        for (size_t i = 0; i < n; ++i) {
            edges[i] = gx[i] + gy[i];
        }
        float strength = 0.0f;
        // strength is summed in float here, not in double.
        for (size_t i = 0; i < n; ++i) {
            strength += edges[i];
        }
        // found is only kept alive against the optimiser; nothing checks it.
        float found = strength > 1000.0f ? 1.0f : 0.0f;
        benchmark::DoNotOptimize(found);
        benchmark::ClobberMemory();
    }
    FrameRate(state);
}
BENCHMARK(BM_EdgeProgramDirect512)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Each pair names a simulator benchmark and its baseline.
    return bench_ratios::runWithRatios(argc, argv, {
        {"BM_RenderRegister1024", "BM_RenderBaselineGreyCopy1024"},
        {"BM_EdgeProgramSimulated512", "BM_EdgeProgramDirect512"},
    });
}
