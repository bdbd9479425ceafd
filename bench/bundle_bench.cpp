// One asset out of a 100 MB bundle: opening the bundle and loading the asset (read, checked, inflated)
// reads the header, the table and that asset's bytes; against reading the bundle file whole, which is
// what a reader that cannot seek would pay.

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "harness.h"
#include "kiln/assets/bundle_file.h"

namespace hbr::bench {
namespace {

constexpr std::size_t bundleSize = 100u << 20;
constexpr std::size_t assetSize = 256u << 10;
constexpr int fillerCount = 400;

std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const std::uint32_t word = random();
        bytes.replace(i, 4, reinterpret_cast<const char*>(&word), 4);
    }
    return bytes;
}

struct Files {
    TemporaryFolder folder;
    std::string bundle;
    Files() {
        kiln::BundleWriter writer(1);
        const std::size_t filler = (bundleSize - assetSize) / fillerCount;
        for (int i = 0; i < fillerCount; ++i)
            writer.Add("assets/resources/filler/" + std::to_string(i) + ".bytes", Noise(filler, i + 1));
        const std::string wanted = Noise(assetSize, 9999);
        writer.Add("assets/resources/ui/wanted.bytes", wanted);
        bundle = folder.Path() + "/big.j";
        std::ofstream(bundle, std::ios::binary) << writer.Finish();
    }
};

const Files& Fixture() {
    static const Files files;
    return files;
}

void ReadTheBundleWhole(Stopwatch& watch) {
    const Files& files = Fixture();
    watch.Start();
    std::ifstream in(files.bundle, std::ios::binary);
    std::string bytes(bundleSize + (1 << 20), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    watch.Stop();
    if (static_cast<std::size_t>(in.gcount()) < bundleSize)
        throw std::runtime_error("the bundle file is short");
}

void LoadTheAssetFromTheBundle(Stopwatch& watch) {
    const Files& files = Fixture();
    watch.Start();
    auto bundle = kiln::BundleFile::Open(files.bundle);
    const std::string bytes = bundle->Read("assets/resources/ui/wanted.bytes");
    watch.Stop();
    const kiln::BundleEntry& entry = *bundle->Find("assets/resources/ui/wanted.bytes");
    // The header and the table (which end where the first entry starts) and the entry: nothing of the
    // other 100 MB.
    const std::uint64_t table = bundle->Entries().front().offset;
    if (bytes.size() != assetSize || bundle->BytesRead() != table + entry.storedSize)
        throw std::runtime_error("loading one asset read " + std::to_string(bundle->BytesRead()) +
                                 " bytes of the bundle");
}

}  // namespace

void AddBundleBenchmarks(Harness& harness) {
    harness.Add({.name = "bundle: one 256 KB asset out of a 100 MB bundle, against reading the bundle whole",
                 .limit = 0.05,
                 .reference = ReadTheBundleWhole,
                 .subject = LoadTheAssetFromTheBundle,
                 .rounds = 5});
}

}  // namespace hbr::bench
