// hbr-bench [filter]: runs each measurement against its reference and prints the ratios; exits non-zero
// when a ratio passes its limit.

#include <cstdio>
#include <exception>
#include <string>

#include "harness.h"

namespace hbr::bench {
// No header carries these declarations, so a new group of benchmarks needs a line here and a call
// in main. Left without a definition, a called one fails at link time.
void AddLogBenchmarks(Harness& harness);
void AddFrameBenchmarks(Harness& harness);
void AddBindingBenchmarks(Harness& harness);
void AddQueueBenchmarks(Harness& harness);
void AddPhysicsBenchmarks(Harness& harness);
void AddPathFindingBenchmarks(Harness& harness);
void AddManifestBenchmarks(Harness& harness);
void AddBundleBenchmarks(Harness& harness);
void AddSceneBenchmarks(Harness& harness);
void AddResBenchmarks(Harness& harness);
void AddListBenchmarks(Harness& harness);
void AddUiBenchmarks(Harness& harness);
void AddFollowBenchmarks(Harness& harness);
void AddLabelBenchmarks(Harness& harness);
void AddWidgetBenchmarks(Harness& harness);
void AddUpdateBenchmarks(Harness& harness);
void AddDlcBenchmarks(Harness& harness);
void AddCombineBenchmarks(Harness& harness);
void AddEffectsBenchmarks(Harness& harness);
void AddGameBenchmarks(Harness& harness);
}  // namespace hbr::bench

int main(int argc, char** argv) {
    hbr::bench::Harness harness;
    // Harness::Add just stores a measurement; the clock work waits for Run. The order of these
    // calls is the order of the table's rows.
    hbr::bench::AddLogBenchmarks(harness);
    hbr::bench::AddFrameBenchmarks(harness);
    hbr::bench::AddBindingBenchmarks(harness);
    hbr::bench::AddQueueBenchmarks(harness);
    hbr::bench::AddPhysicsBenchmarks(harness);
    hbr::bench::AddPathFindingBenchmarks(harness);
    hbr::bench::AddManifestBenchmarks(harness);
    hbr::bench::AddBundleBenchmarks(harness);
    hbr::bench::AddSceneBenchmarks(harness);
    hbr::bench::AddResBenchmarks(harness);
    hbr::bench::AddListBenchmarks(harness);
    hbr::bench::AddUiBenchmarks(harness);
    hbr::bench::AddFollowBenchmarks(harness);
    hbr::bench::AddLabelBenchmarks(harness);
    hbr::bench::AddWidgetBenchmarks(harness);
    hbr::bench::AddUpdateBenchmarks(harness);
    hbr::bench::AddDlcBenchmarks(harness);
    hbr::bench::AddCombineBenchmarks(harness);
    hbr::bench::AddEffectsBenchmarks(harness);
    hbr::bench::AddGameBenchmarks(harness);
    try {
        // The count of misses is folded into 0 or 1 because an exit status keeps its low eight
        // bits, where 256 misses would read as success.
        return harness.Run(argc > 1 ? argv[1] : "") == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        // A measurement that throws, such as a page turn that copied an object, stops the run here
        // and those after it do not start. Status 2 tells this apart from a missed target, which
        // gives 1.
        std::fprintf(stderr, "hbr-bench: %s\n", error.what());
        return 2;
    }
}
