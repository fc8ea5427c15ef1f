// OpenCV baselines for the core's convolution and for the edge program's
// steps, on the same values as the core's benchmarks. Built only where OpenCV
// is installed.
#include "BenchPicture.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

namespace refcore_bench {
namespace {

cv::Mat kernelMat(const std::vector<float>& coefficients, int n)
{
    // The Mat is cloned so that it owns its coefficients, and the const_cast only lets the
    // constructor wrap the vector, which nothing writes through.
    return cv::Mat(n, n, CV_32F, const_cast<float*>(coefficients.data())).clone();
}

// filter2D correlates like the core's convolve; BORDER_CONSTANT reads 0
// outside the picture.
void filter(const cv::Mat& source, cv::Mat& destination, const cv::Mat& kernel)
{
    // The anchor (-1, -1) centres the kernel, and the delta 0.0 adds nothing to each result.
    cv::filter2D(source, destination, CV_32F, kernel, cv::Point(-1, -1), 0.0, cv::BORDER_CONSTANT);
}

// threads: 1 for one thread, -1 for OpenCV's default.
void convolveWithOpenCV(benchmark::State& state, int threads)
{
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(kLargeSide);
    AlignedBuffer input = alignedPicture(std::size_t{kLargeSide} * kLargeSide, 0.0f);
    AlignedBuffer output = alignedPicture(std::size_t{kLargeSide} * kLargeSide, 2.0f);
    // These Mats wrap the aligned buffers without copying, so filter2D writes into output's
    // storage, which already has the size and type it asks for.
    const cv::Mat source(side, side, CV_32F, input.get());
    cv::Mat destination(side, side, CV_32F, output.get());
    const std::vector<float> coefficients = mixedKernel(n);
    const cv::Mat kernel = kernelMat(coefficients, n);
    // The thread count is set for the loop and set back to OpenCV's default after it, so later
    // benchmarks in the run are not left on one thread.
    cv::setNumThreads(threads);
    for (auto _ : state) {
        filter(source, destination, kernel);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(-1);
    // Each iteration reads and writes every float once: 1024 x 1024 x 4 bytes x 2 = 8 MiB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::size_t{kLargeSide} * kLargeSide *
                                                 sizeof(float) * 2));
}

void BM_ConvolveOpenCV(benchmark::State& state)
{
    convolveWithOpenCV(state, 1);
}
BENCHMARK(BM_ConvolveOpenCV)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_ConvolveOpenCVDefaultThreads(benchmark::State& state)
{
    convolveWithOpenCV(state, -1);
}
BENCHMARK(BM_ConvolveOpenCVDefaultThreads)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

// The edge program's steps, one OpenCV call each, on one thread like the core.
void BM_EdgeStepsOpenCV(benchmark::State& state)
{
    const int side = static_cast<int>(kEdgeSide);
    const std::size_t elements = std::size_t{kEdgeSide} * kEdgeSide;
    AlignedBuffer storage[4] = {alignedPicture(elements, 0.0f), alignedPicture(elements, 1.0f),
                                alignedPicture(elements, 2.0f), alignedPicture(elements, 3.0f)};
    const cv::Mat image(side, side, CV_32F, storage[0].get());
    cv::Mat gx(side, side, CV_32F, storage[1].get());
    cv::Mat gy(side, side, CV_32F, storage[2].get());
    cv::Mat edges(side, side, CV_32F, storage[3].get());
    const cv::Mat sobelX = kernelMat(kSobelX, 3);
    const cv::Mat sobelY = kernelMat(kSobelY, 3);
    cv::setNumThreads(1);
    bool found = true;
    for (auto _ : state) {
        filter(image, gx, sobelX);
        filter(image, gy, sobelY);
        // The squares are written back into gx and gy, as the core's multiply does when it names
        // the same register three times.
        cv::multiply(gx, gx, gx);
        cv::multiply(gy, gy, gy);
        cv::add(gx, gy, edges);
        // sum returns a Scalar, and element 0 is the only channel of this CV_32F picture.
        const double strength = cv::sum(edges)[0];
        // found turns false at the first iteration whose total is not above 1000, and it stays
        // false from then on.
        found = found && strength > 1000.0;
        benchmark::DoNotOptimize(found);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(-1);
    if (!found)
        state.SkipWithError("the steps did not find the edges");
}
BENCHMARK(BM_EdgeStepsOpenCV)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace refcore_bench
