#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>

namespace hbr::bench {

void Harness::Add(Measurement measurement) {
    measurements.push_back(std::move(measurement));
}

namespace {

/// A time as the table shows it: per operation when the measurement counts them, else the whole round.
std::string Time(double seconds, const Measurement& measurement) {
    char text[64];
    if (measurement.operations > 0)
        std::snprintf(text, sizeof text, "%.1f ns %s", seconds / measurement.operations * 1e9,
                      measurement.operation.c_str());
    else
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    return text;
}

}  // namespace

int Harness::Run(const std::string& filter) {
    int broken = 0;
    std::printf("| case | reference | its time | the case's time | ratio | target | |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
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
        // "what against what": the case, then its reference.
        const std::size_t against = measurement.name.find(" against ");
        const std::string what = measurement.name.substr(0, against);
        const std::string versus = against == std::string::npos ? "" : measurement.name.substr(against + 9);
        std::string target = "at most " + std::to_string(measurement.limit).erase(4) + " x";
        if (measurement.memoryLimit > 0) {
            char memory[96];
            std::snprintf(memory, sizeof memory, "; peak %.1f MB, at most %.0f MB",
                          static_cast<double>(peak) / (1 << 20),
                          static_cast<double>(measurement.memoryLimit) / (1 << 20));
            target += memory;
        }
        std::printf("| %s | %s | %s | %s | %.2f x | %s | %s |\n", what.c_str(), versus.c_str(),
                    Time(reference, measurement).c_str(), Time(subject, measurement).c_str(), ratio,
                    target.c_str(), passed ? "met" : "MISSED");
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
