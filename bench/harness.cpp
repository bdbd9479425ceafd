/*
 * Runs the added measurements in the order they came and prints a Markdown table, one row at a
 * time. Harness::Run sends a measurement with readings through RunReadings and the others through
 * RunTimes. Both work out a ratio, leave the printing to Row and hand back how many rows missed,
 * which Run sums. Nothing is caught here, so an exception from a measurement ends the run after
 * the rows already printed.
 */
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
    if (measurement.operations > 0) {
        // With a budget of 1e-3 s and 3000 operations the reference is 3 s, so each is 1e-3 and
        // shows as "1.000 ms a frame"; 0.08 s over a million lines shows as "80.0 ns a line".
        const double each = seconds / measurement.operations;
        // Nanoseconds for the small operations the table began with; a frame reads better in its own unit.
        if (each < 10e-6)
            std::snprintf(text, sizeof text, "%.1f ns %s", each * 1e9, measurement.operation.c_str());
        else
            std::snprintf(text, sizeof text, "%.3f ms %s", each * 1e3, measurement.operation.c_str());
    } else
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    return text;
}

}  // namespace

namespace {

/// A limit as the table shows it: "at most 1.50 x".
std::string AtMost(double limit) {
    char text[32];
    std::snprintf(text, sizeof text, "at most %.2f x", limit);
    return text;
}

/// A figure in its unit: "1234 objects", "56.3 MB".
std::string Figure(double value, const Reading& reading) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f %s", reading.decimals, value, reading.unit.c_str());
    return text;
}

/// Prints one row; answers whether it met its target.
bool Row(const std::string& name, const std::string& referenceTime, const std::string& subjectTime,
         double ratio, bool passed, const std::string& target) {
    // "what against what": the case, then its reference.
    const std::size_t against = name.find(" against ");
    std::string what = name.substr(0, against);
    if (what.ends_with(',')) what.pop_back();  // "a million lines, until all are in the file, against ..."
    // The 9 is the length of " against ". A name without it goes whole into the first column, and
    // npos must be tested first because npos + 9 wraps round to 8.
    const std::string versus = against == std::string::npos ? "" : name.substr(against + 9);
    std::printf("| %s | %s | %s | %s | %.2f x | %s | %s |\n", what.c_str(), versus.c_str(),
                referenceTime.c_str(), subjectTime.c_str(), ratio, target.c_str(), passed ? "met" : "MISSED");
    std::fflush(stdout);
    return passed;
}

int RunReadings(const Measurement& measurement) {
    int broken = 0;
    for (const Reading& reading : measurement.readings()) {
        // The floor keeps a reference of zero from dividing by zero: 0 against 0 gives 0 and
        // passes. The unrounded ratio is judged, so 1.054 prints as "1.05 x" and still misses a
        // limit of 1.05.
        const double ratio = reading.subject / std::max(reading.reference, 1e-9);
        const bool passed = ratio <= reading.limit;
        if (!Row(reading.name, Figure(reading.reference, reading), Figure(reading.subject, reading), ratio,
                 passed, AtMost(reading.limit)))
            ++broken;
    }
    return broken;
}

int RunTimes(const Measurement& measurement) {
    const bool budgeted = measurement.budget > 0;
    // The budget is scaled to a whole round, as the stopwatch measures one; without operations it
    // counts once. Infinity lets the first round's time win the minimum.
    double reference = budgeted ? measurement.budget * std::max(measurement.operations, 1.0)
                                : std::numeric_limits<double>::infinity();
    double subject = std::numeric_limits<double>::infinity();
    std::size_t peak = 0;
    for (int round = 0; round < measurement.rounds; ++round) {
        // Stop adds to what a stopwatch already holds, so each round needs fresh ones.
        Stopwatch referenceWatch, subjectWatch;
        if (!budgeted) measurement.reference(referenceWatch);
        measurement.subject(subjectWatch);
        if (!budgeted) reference = std::min(reference, referenceWatch.Seconds());
        subject = std::min(subject, subjectWatch.Seconds());
        // Time keeps the best round, memory the worst: one round over the limit is enough to miss.
        peak = std::max(peak, subjectWatch.PeakBytes());
    }
    const double ratio = subject / std::max(reference, 1e-9);
    const bool withinMemory = measurement.memoryLimit == 0 || peak <= measurement.memoryLimit;
    std::string target = AtMost(measurement.limit);
    if (measurement.memoryLimit > 0) {
        char memory[96];
        std::snprintf(memory, sizeof memory, "; peak %.1f MB, at most %.0f MB",
                      static_cast<double>(peak) / (1 << 20),
                      static_cast<double>(measurement.memoryLimit) / (1 << 20));
        target += memory;
    }
    // A measurement too slow and too large at once still counts as one miss.
    return Row(measurement.name, Time(reference, measurement), Time(subject, measurement), ratio,
               ratio <= measurement.limit && withinMemory, target)
               ? 0
               : 1;
}

}  // namespace

int Harness::Run(const std::string& filter) {
    int broken = 0;
    std::printf("| case | reference | its figure | the case's figure | ratio | target | |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Measurement& measurement : measurements) {
        // A filter found in no name leaves just the table's head and a count of 0.
        if (!filter.empty() && measurement.name.find(filter) == std::string::npos) continue;
        broken += measurement.readings ? RunReadings(measurement) : RunTimes(measurement);
    }
    return broken;
}

TemporaryFolder::TemporaryFolder() {
    // mkdtemp writes the folder's final name over the six X's, so it needs this writable string
    // and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "hbr-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder in " + pattern);
    path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // Taking the error code keeps a failed removal from throwing out of the destructor, which
    // would end the program; what could not be removed stays behind.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace hbr::bench
