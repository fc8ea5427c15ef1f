// The listing of a long program: reading its rows and reopening a macro
// must stay a single pass over the text, close to the cost of merely
// splitting the text into lines.
#include "CodeRows.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A program of `lines` user-script lines: code, comments and labels, with a
// macro call of four expansion lines every 20 lines.
std::string Listing(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        switch (i % 20) {
        case 0: text += "CB|// step " + std::to_string(i) + "\n"; break;
        case 1: text += "L|#l" + std::to_string(i) + "\n"; break;
        case 2: text += "M|b = twice(a)\n"; break;
        case 3: text += "x>|start_macro(0)\n"; break;
        case 4: text += "x>|t = a + a\n"; break;
        case 5: text += "x>|b = t + 1\n"; break;
        case 6: text += "x>|end_macro(0)\n"; break;
        default: text += "x|\treg[r] = reg[r] + " + std::to_string(i) + "\n"; break;
        }
    }
    return text;
}

void BM_SplitLinesBaseline(benchmark::State& state)
{
    const std::string text = Listing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> lines;
        std::string::size_type start = 0;
        while (start < text.size()) {
            const std::string::size_type end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadListing(benchmark::State& state)
{
    const std::string text = Listing(static_cast<int>(state.range(0)));
    cCodeRows rows;
    for (auto _ : state) {
        rows.Load(text);
        benchmark::DoNotOptimize(rows.ItemCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Opening a macro near the end and showing the last address: the work of a
// double click and a ShowLine in a long listing.
void BM_OpenMacroAndFindAddress(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    cCodeRows rows;
    rows.Load(Listing(lines));
    const long lastCall = rows.ItemCount() - 14;
    for (auto _ : state) {
        rows.ToggleMacro(lastCall);
        benchmark::DoNotOptimize(rows.ItemOfAddress(lines / 2));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_SplitLinesBaseline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMacroAndFindAddress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
