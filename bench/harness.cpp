#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace hbr::bench {

void Harness::Add(Measurement measurement) {
    measurements.push_back(std::move(measurement));
}

int Harness::Run(const std::string& filter) {
    int broken = 0;
    for (const Measurement& measurement : measurements) {
        if (!filter.empty() && measurement.name.find(filter) == std::string::npos) continue;
        double reference = std::numeric_limits<double>::infinity();
        double subject = reference;
        std::size_t peak = 0;
        for (int round = 0; round < measurement.rounds; ++round) {
            Stopwatch referenceWatch, subjectWatch;
            measurement.reference(referenceWatch);
            measurement.subject(subjectWatch);
            reference = std::min(reference, referenceWatch.Seconds());
            subject = std::min(subject, subjectWatch.Seconds());
            peak = std::max(peak, subjectWatch.PeakBytes());
        }
        const double ratio = subject / std::max(reference, 1e-9);
        const bool withinMemory = measurement.memoryLimit == 0 || peak <= measurement.memoryLimit;
        const bool passed = ratio <= measurement.limit && withinMemory;
        if (!passed) ++broken;
        std::printf("%s: %.2f x (limit %g x)", measurement.name.c_str(), ratio, measurement.limit);
        if (measurement.operations > 0)
            std::printf(", %.1f against %.1f ns %s", subject / measurement.operations * 1e9,
                        reference / measurement.operations * 1e9, measurement.operation.c_str());
        if (measurement.memoryLimit > 0)
            std::printf(", peak %.1f MB (limit %.0f MB)", static_cast<double>(peak) / (1 << 20),
                        static_cast<double>(measurement.memoryLimit) / (1 << 20));
        std::printf("%s\n", passed ? "" : "  BROKEN");
        std::fflush(stdout);
    }
    return broken;
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hbr-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder in " + pattern);
    path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace hbr::bench
