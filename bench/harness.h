#pragma once
// A measurement runs a reference and the subject in the same run and reports how many times slower
// the subject is. Absolute times differ from machine to machine; the ratio is what a limit holds.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace hbr::bench {

/// Started and stopped by a side around the work it wants timed, so that set-up stays out.
class Stopwatch {
public:
    void Start() { started = Clock::now(); }
    void Stop() { elapsed += Clock::now() - started; }
    double Seconds() const { return std::chrono::duration<double>(elapsed).count(); }
    /// The subject's peak of heap bytes, for measurements with a memory limit (see memory.h).
    void SetPeakBytes(std::size_t bytes) { peakBytes = std::max(peakBytes, bytes); }
    std::size_t PeakBytes() const { return peakBytes; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point started{};
    Clock::duration elapsed{};
    std::size_t peakBytes = 0;
};

/// One row of a measurement of something other than time: a figure held to a multiple of a reference
/// figure, both read in one run (memory at the end of a long play against its level early in it).
struct Reading {
    std::string name;  ///< "what against reference", as Measurement::name.
    double reference = 0;
    double subject = 0;
    std::string unit;  ///< What the figures count: "MB", "objects".
    double limit = 1;  ///< The largest subject / reference ratio that passes.
    int decimals = 1;  ///< Shown after the point: 0 for a count.
};

struct Measurement {
    std::string name;
    double limit = 1;  ///< The largest subject / reference ratio that passes.
    /// Left empty when the subject is held to a `budget` instead.
    std::function<void(Stopwatch&)> reference;
    std::function<void(Stopwatch&)> subject;
    int rounds = 5;  ///< Each side runs this often, alternating; the fastest round of each counts.
    /// When set, the line also shows each side's time for one of `operations` operations, named by
    /// `operation` ("a swap", "a line"): what the ratio stands on, for whoever reads it.
    double operations = 0;
    std::string operation;
    /// When above 0, the subject's peak heap in bytes (Stopwatch::SetPeakBytes) must stay at or below it.
    std::size_t memoryLimit = 0;
    /// When above 0, the reference is a fixed budget of this many seconds for one of `operations`
    /// operations (for the whole round without them) in place of a run: a limit that holds on any
    /// machine, such as a frame's share of the time.
    double budget = 0;
    /// When set, the measurement is of figures other than time: it runs once, in place of both sides,
    /// and each reading it gives back is a row of the table.
    std::function<std::vector<Reading>()> readings;
};

class Harness {
public:
    void Add(Measurement measurement);
    /// Runs the measurements whose names contain `filter` (all when empty) and prints one table: a row
    /// each, with the case and its reference (the name split at " against "), the time of each (of one
    /// operation when the measurement counts them), the ratio and the target; a measurement of readings
    /// gives a row for each. Returns the number of targets missed.
    int Run(const std::string& filter);

private:
    std::vector<Measurement> measurements;
};

/// A fresh folder under the system's temporary folder, removed with everything in it when it goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
};

}  // namespace hbr::bench
