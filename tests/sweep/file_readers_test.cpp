// Every reader of files that come from outside the process, given damaged copies of a good file: cut
// short at many lengths and with single bits flipped. Each copy must end in a result or in an error the
// reader throws; under the sanitizers a read out of bounds, an overflow or a leak fails the run too. The
// good files are real: the sample's own package and server tree, made by the packer, and pictures,
// sounds and speech made by the system's own encoders.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addons/register_types.h"
#include "addons/skelta/skeleton_data.h"
#include "app/script_bindings.h"
#include "app/settings.h"
#include "boot/check_res2.h"
#include "boot/init_cfg.h"
#include "boot/launch_cfg.h"
#include "boot/register_types.h"
#include "boot/unpack_patches.h"
#include "core_fixture.h"
#include "gltf_builder.h"
#include "host/lua_state.h"
#include "host/register_types.h"
#include "input/pathfind/dijkstra_data.h"
#include "input/register_types.h"
#include "kiln/anim/animation.h"
#include "kiln/anim/clip.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/assets/bundle_file.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/input/replay.h"
#include "kiln/io/package.h"
#include "kiln/io/paths.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"
#include "kiln/ui/register_types.h"
#include "native/gnback/delta.h"
#include "native/gnback/package.h"
#include "native/gnback/package_writer.h"
#include "platform/register_types.h"
#include "platform/voice/amr.h"
#include "res/register_types.h"
#include "scene/register_types.h"
#include "services/json/json_node.h"
#include "services/manifest/bundle_location.h"
#include "services/manifest/bundle_manifest.h"
#include "services/manifest/patch_manifest.h"
#include "services/register_types.h"
#include "temp_folder.h"
#include "tools/pack/packer.h"
#include "ui/register_types.h"
#include "zip_builder.h"

namespace hbr {
namespace {

namespace fs = std::filesystem;

/// Damaged copies of `good`: cut at every power of two and at a few fractions of its length, and with
/// one bit flipped, in the first 64 bytes (where the headers, counts and lengths are) and across the
/// whole file. The same file always gives the same copies.
std::vector<std::string> Damaged(const std::string& good, std::uint32_t seed) {
    std::vector<std::string> copies;
    std::set<std::size_t> cuts = {0, good.size() / 4, good.size() / 2, good.size() * 3 / 4};
    if (!good.empty()) cuts.insert(good.size() - 1);
    for (std::size_t length = 1; length < good.size(); length *= 2) cuts.insert(length);
    for (std::size_t length : cuts)
        if (length < good.size()) copies.push_back(good.substr(0, length));
    if (good.empty()) return copies;
    std::mt19937 random(seed);
    const std::size_t head = std::min<std::size_t>(good.size(), 64);
    for (int i = 0; i < 48; ++i) {
        std::string copy = good;
        const std::size_t at = i < 24 ? random() % head : random() % good.size();
        copy[at] = static_cast<char>(copy[at] ^ (1 << (random() % 8)));
        copies.push_back(std::move(copy));
    }
    return copies;
}

/// One reader and the good file it is tried on.
struct Reader {
    std::string name;
    std::string good;
    std::function<void(const std::string&)> read;
};

/// What the damaged copies came to.
struct Outcome {
    int results = 0;
    int errors = 0;
};

/// The sample's package and server tree, made once for every test in this file.
class Sample {
public:
    static const Sample& Get() {
        static const Sample sample;
        return sample;
    }
    const std::string& Package(const std::string& path) const { return package.at(path); }
    const std::string& Server(const std::string& path) const { return server.at(path); }
    /// The package's paths that end with `suffix`.
    std::vector<std::string> PackageFiles(const std::string& suffix) const {
        std::vector<std::string> found;
        for (const auto& [path, bytes] : package)
            if (path.ends_with(suffix)) found.push_back(path);
        return found;
    }
    std::string ServerFile(const std::string& suffix) const {
        for (const auto& [path, bytes] : server)
            if (path.ends_with(suffix)) return path;
        return {};
    }

private:
    Sample() {
        const fs::path font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
        const auto options = [&](const std::string& plan) {
            pack::PackOptions options;
            options.content = HBR_CONTENT_DIR;
            options.plan = plan;
            options.extra = {{"fonts/wqy-microhei.ttc", font},
                             {"resources/guidesc/font/droidsansfallback.ttf", font}};
            options.compressionLevel = 1;
            return options;
        };
        for (auto& [path, bytes] : pack::BuildPackage(options("pack.json"))) package[path] = bytes;
        for (auto& [path, bytes] : pack::BuildServerTree(options("pack-update.json"), options("pack.json")))
            server[path] = bytes;
    }
    std::map<std::string, std::string> package;
    std::map<std::string, std::string> server;
};

const Sample& Get() {
    return Sample::Get();
}

class FileReaders : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        app::RegisterAllTypes();
        // The sample's package is the app's, with a picture for the skeleton atlas beside it.
        pack::FileSet files;
        for (const std::string& path : Get().PackageFiles("")) files[path] = Get().Package(path);
        files["skelta/hero.png"] =
            kiln::Texture2D::EncodePNG(std::vector<kiln::Color32>(8 * 4, {200, 40, 40, 255}), 8, 4);
        pack::WriteFolder(files, folder.Path() / "package", "assets");
        kiln::io::SetPackage(folder.Path() / "package");
        kiln::io::SetDataFolder(folder.Path() / "data");
        fs::create_directories(res::BundleLoaderPaths::Get().PatchPath);
        // Scenes name templates of the package's resources folder, as the player's do.
        kiln::Scenes::SetTemplateReader([](std::string_view path) {
            return kiln::io::CurrentPackage().Read("resources/" + std::string(path) + ".template");
        });
    }

    /// Reads the good file (which must work), then every damaged copy.
    Outcome Sweep(const Reader& reader) {
        SCOPED_TRACE(reader.name);
        EXPECT_NO_THROW(reader.read(reader.good)) << "the good file must read";
        Outcome outcome;
        for (const std::string& copy : Damaged(reader.good, static_cast<std::uint32_t>(reader.good.size()))) {
            try {
                reader.read(copy);
                ++outcome.results;
            } catch (const std::exception&) {
                ++outcome.errors;
            }
        }
        return outcome;
    }

    /// Sweeps every reader; each must refuse some copies (a reader that takes anything checks nothing).
    void SweepAll(const std::vector<Reader>& readers) {
        for (const Reader& reader : readers) {
            const Outcome outcome = Sweep(reader);
            EXPECT_GT(outcome.errors, 0) << reader.name << " took every damaged copy";
        }
    }

    /// Writes `bytes` as `name` in the scratch folder and answers its path.
    std::string Put(const std::string& name, const std::string& bytes) {
        const fs::path path = folder.Path() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    test::TempFolder folder;
};

TEST_F(FileReaders, ManifestsConfigurationsAndSettings) {
    const Sample& sample = Get();
    const std::string patchJson = sample.ServerFile(".patch.json");
    ASSERT_FALSE(patchJson.empty());
    SweepAll({
        {"bundle manifest", sample.Package("res_cfg.json"),
         [](const std::string& bytes) { SerBundles::FromJson(bytes, "res_cfg.json"); }},
        {"patch manifest", sample.Server(sample.ServerFile("res/res_patch.json")),
         [](const std::string& bytes) { SerPatchBundles::FromJson(bytes, "res_patch.json"); }},
        {"patch manifest with packs", sample.Server(sample.ServerFile("res/res_patch_p2p.json")),
         [](const std::string& bytes) { SerPatchBundles::FromJson(bytes, "res_patch_p2p.json"); }},
        {"bundle patch description", sample.Server(patchJson),
         [](const std::string& bytes) { BDPatchMsg::FromJson(bytes, "x.patch.json"); }},
        {"launch configuration", sample.Server(sample.ServerFile("cfg/cfg.json")),
         [](const std::string& bytes) { LaunchCfg::FromJson(bytes); }},
        {"bootstrap list", sample.Package("bootstrap.json"),
         [](const std::string& bytes) { InitCfg::FromJson(bytes); }},
        {"settings", sample.Package("settings.json"),
         [](const std::string& bytes) { app::SettingsFile::Parse(bytes, "settings.json"); }},
        {"script json", sample.Package("permission_config.json"),
         [](const std::string& bytes) { JsonNode::Parse(bytes); }},
    });
}

/// Resolves no reference: a damaged asset that names another must cope with finding nothing.
class NoReferences : public kiln::AssetContext {
public:
    explicit NoReferences(std::string name) : name(std::move(name)) {}
    const std::string& Name() const override { return name; }
    kiln::Ref<kiln::Object> Resolve(std::string_view, const kiln::TypeInfo&) override { return {}; }
    void Keep(kiln::Ref<kiln::Object> made) override { kept.push_back(std::move(made)); }
    ~NoReferences() override {
        for (kiln::Ref<kiln::Object>& object : kept)
            if (object) kiln::DestroyImmediate(object.Get());
    }

private:
    std::string name;
    std::vector<kiln::Ref<kiln::Object>> kept;
};

/// Resolves a reference to another asset of the same bundle, decoded whole from the bundle, as a bundle
/// load finds it: the good copy of a material finds the picture it names.
class BundleReferences : public NoReferences {
public:
    BundleReferences(std::string name, std::shared_ptr<const kiln::BundleFile> bundle)
        : NoReferences(std::move(name)), bundle(std::move(bundle)) {}
    kiln::Ref<kiln::Object> Resolve(std::string_view path, const kiln::TypeInfo&) override {
        const std::string entry = "assets/" + std::string(path);
        if (!bundle->Find(entry)) return {};
        std::unique_ptr<kiln::PreparedAsset> prepared =
            kiln::AssetDecoders::For(entry).prepare(bundle->Read(entry), entry);
        kiln::Ref<kiln::Object> made = prepared->Make(*this);
        Keep(made);
        return made;
    }

private:
    std::shared_ptr<const kiln::BundleFile> bundle;
};

/// An asset's bytes through its kind's decoder, both halves, as a bundle load runs them; references
/// resolve into `bundle` when one is given, else to nothing.
void Decode(const std::string& name, const std::string& bytes,
            std::shared_ptr<const kiln::BundleFile> bundle = nullptr) {
    std::unique_ptr<kiln::PreparedAsset> prepared = kiln::AssetDecoders::For(name).prepare(bytes, name);
    std::unique_ptr<NoReferences> context = bundle
                                                ? std::make_unique<BundleReferences>(name, std::move(bundle))
                                                : std::make_unique<NoReferences>(name);
    kiln::Ref<kiln::Object> made = prepared->Make(*context);
    if (made) kiln::DestroyImmediate(made.Get());
}

TEST_F(FileReaders, BundlesAndEveryAssetInThem) {
    const Sample& sample = Get();
    std::vector<Reader> readers;
    std::set<std::string> kinds;
    for (const std::string& path : sample.PackageFiles(".j")) {
        const std::string& good = sample.Package(path);
        readers.push_back({path, good, [this, path](const std::string& bytes) {
                               const std::string file = Put("bundle.j", bytes);
                               const auto bundle = kiln::BundleFile::Open(file);
                               for (const kiln::BundleEntry& entry : bundle->Entries()) bundle->Read(entry);
                           }});
        // Every asset inside, damaged after the bundle's own checks have passed.
        const auto bundle = kiln::BundleFile::Open(Put(fs::path(path).filename().string(), good));
        for (const kiln::BundleEntry& entry : bundle->Entries()) {
            const std::string name = entry.name;
            const std::string extension = fs::path(name).extension().string();
            // Text assets take any bytes; a bundle's scenes are read as the scene files below are.
            if (extension == ".lua" || extension == ".txt" || extension == ".bytes" ||
                kiln::AssetDecoders::IsScene(name))
                continue;
            kinds.insert(extension);
            readers.push_back({name, bundle->Read(entry),
                               [name, bundle](const std::string& bytes) { Decode(name, bytes, bundle); }});
        }
    }
    EXPECT_TRUE(kinds.count(".template") && kinds.count(".mat") && kinds.count(".shader"))
        << "the sample's bundles changed";
    SweepAll(readers);
}

TEST_F(FileReaders, ScenesTemplatesShadersMaterialsAndClipsOfThePackage) {
    const Sample& sample = Get();
    std::vector<Reader> readers;
    for (const std::string& path : sample.PackageFiles(".scene"))
        readers.push_back({path, sample.Package(path), [path](const std::string& bytes) {
                               // Built while staged: the objects are made and checked, but none wakes.
                               kiln::Lifecycle::BeginStaging();
                               std::vector<kiln::Sceno*> roots;
                               try {
                                   roots = kiln::Scenes::BuildFromText(bytes, path);
                               } catch (...) {
                                   kiln::Lifecycle::EndStaging();
                                   throw;
                               }
                               for (kiln::Sceno* root : roots)
                                   kiln::DestroyImmediate(static_cast<kiln::Object*>(root));
                               kiln::Lifecycle::EndStaging();
                           }});
    for (const char* suffix : {".template", ".shader", ".mat", ".anim"})
        for (const std::string& path : sample.PackageFiles(suffix))
            readers.push_back(
                {path, sample.Package(path), [path](const std::string& bytes) { Decode(path, bytes); }});
    SweepAll(readers);
}

TEST_F(FileReaders, ScriptPackagesPatchesAndPacks) {
    const Sample& sample = Get();
    std::vector<Reader> readers;
    // A script package: its header, its sealed index, every entry it names and each change applied.
    const auto scripts = [](const std::string& name) {
        return [name](const std::string& bytes) {
            vq::gnb::Package package = vq::gnb::Package::FromBytes(bytes, name);
            package.Init(vq::gnb::Unseal(package.Header(), DefaultPackageKey));
            for (const char* path : {"main", "main.lua", "LuaScript/main.lua"}) {
                const vq::gnb::Lookup lookup = package.Find(vq::gnb::PackagePath(path));
                if (lookup.outcome == vq::gnb::Lookup::Change)
                    vq::gnb::ApplyDelta(std::string(lookup.entry->textLength, 'x'), lookup.bytes,
                                        lookup.entry->textLength, name, path);
            }
        };
    };
    readers.push_back({"base script package", sample.Package("luascript.0.gnb"), scripts("luascript.0.gnb")});
    const std::string patch = sample.ServerFile(".gnb");
    ASSERT_FALSE(patch.empty());
    for (const auto& path : {sample.ServerFile("luascript.1.2.gnb")})
        if (!path.empty()) readers.push_back({path, sample.Server(path), scripts(path)});

    // A binary patch of a bundle: its description, and the patch applied to the old bundle.
    const std::string description = sample.ServerFile(".patch.json");
    const std::string patchBytes = sample.ServerFile(".patch.bytes");
    const std::string base = sample.ServerFile(".j.base");
    ASSERT_FALSE(description.empty() || patchBytes.empty() || base.empty());
    const BDPatchMsg message = BDPatchMsg::FromJson(sample.Server(description), description);
    const fs::path patches = res::BundleLoaderPaths::Get().PatchPath;
    std::ofstream(patches / "base.j", std::ios::binary) << sample.Server(base);
    readers.push_back({"bundle patch", sample.Server(patchBytes), [&, patches](const std::string& bytes) {
                           std::ofstream(patches / "base.j.patch.bytes", std::ios::binary | std::ios::trunc)
                               << bytes;
                           CheckRes2::ApplyPatch("base.j", "base.j.patch.bytes", message.info,
                                                 (patches / "patched.j").string());
                       }});

    // A packed patch of the package: its header's lengths, then the LZMA stream.
    for (const std::string& path : sample.PackageFiles(".pak"))
        readers.push_back(
            {path, sample.Package(path), [](const std::string& bytes) {
                 if (bytes.size() < 8) throw std::runtime_error("shorter than its header");
                 const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
                 const std::uint32_t unpacked = std::uint32_t(data[0]) << 24 | std::uint32_t(data[1]) << 16 |
                                                std::uint32_t(data[2]) << 8 | data[3];
                 const std::uint32_t packed = std::uint32_t(data[4]) << 24 | std::uint32_t(data[5]) << 16 |
                                              std::uint32_t(data[6]) << 8 | data[7];
                 // The unpack step checks these against the file before it allocates.
                 if (unpacked > (64u << 20) || packed > bytes.size() - 8)
                     throw std::runtime_error("lengths beyond the file");
                 std::vector<std::uint8_t> out(unpacked);
                 if (res::UnpackPatches::lzma_decompress({data, bytes.size()}, packed, out, unpacked) != 0)
                     throw std::runtime_error("the stream does not unpack");
             }});
    EXPECT_FALSE(sample.PackageFiles(".pak").empty()) << "the sample's package carries no pack";

    // Zips: an app package of a few of the sample's files, and a store expansion file with a pack.
    const std::string pack = sample.PackageFiles(".pak").at(0);
    std::map<std::string, std::string> entries = {{"assets/" + pack, sample.Package(pack)},
                                                  {"assets/settings.json", sample.Package("settings.json")},
                                                  {"assets/res_cfg.json", sample.Package("res_cfg.json")}};
    const fs::path zip = folder.Path() / "app.zip";
    test::WriteZip(zip, entries);
    std::ifstream zipFile(zip, std::ios::binary);
    const std::string zipBytes(std::istreambuf_iterator<char>(zipFile), {});
    readers.push_back({"zip app package", zipBytes, [this](const std::string& bytes) {
                           const std::unique_ptr<kiln::io::Package> package =
                               kiln::io::Package::Open(Put("damaged.zip", bytes));
                           for (const std::string& name : package->List(""))
                               if (package->Exists(name)) package->Read(name);
                       }});
    readers.push_back({"expansion file", zipBytes, [this, pack](const std::string& bytes) {
                           res::ExpansionArchive archive(Put("main.obb", bytes));
                           archive.ReadPackedFile("assets/" + pack);
                       }});
    SweepAll(readers);
}

TEST_F(FileReaders, PicturesSoundsSpeechAndFonts) {
    std::vector<Reader> readers;
    // A 16 x 12 picture with something in every channel, as PNG and JPEG.
    std::vector<kiln::Color32> pixels;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            pixels.push_back({static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 20),
                              static_cast<std::uint8_t>((x ^ y) * 8), static_cast<std::uint8_t>(255 - x)});
    const std::string png = kiln::Texture2D::EncodePNG(pixels, 16, 12);
    const kiln::Ref<kiln::Texture2D> texture = kiln::Texture2D::Decode(png, "picture.png");
    for (const auto& picture : std::vector<std::pair<std::string, std::string>>{
             {"picture.png", png}, {"picture.jpg", texture->EncodeToJPG(80)}}) {
        const std::string& name = picture.first;
        readers.push_back({name, picture.second,
                           [name](const std::string& copy) { kiln::Texture2D::DecodePixels(copy, name); }});
    }

    // Half a second of a tone as 16-bit WAV, and the test suite's Vorbis file.
    std::string wav;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
    };
    const auto put16 = [&](std::uint16_t v) {
        for (int i = 0; i < 2; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
    };
    const std::uint32_t samples = 4000;
    wav += "RIFF";
    put32(36 + samples * 2);
    wav += "WAVEfmt ";
    put32(16), put16(1), put16(1), put32(8000), put32(16000), put16(2), put16(16);
    wav += "data";
    put32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.3))));
    readers.push_back(
        {"tone.wav", wav, [](const std::string& copy) { kiln::AudioClip::Decode(copy, "tone.wav"); }});
    std::ifstream ogg(fs::path(HBR_TESTS_DIR) / "kiln/audio/fixtures/tone.ogg", std::ios::binary);
    readers.push_back({"tone.ogg", std::string(std::istreambuf_iterator<char>(ogg), {}),
                       [](const std::string& copy) { kiln::AudioClip::Decode(copy, "tone.ogg"); }});

    // Speech: ten frames of AMR from the system's own encoder.
    std::string amr = "#!AMR\n";
    Voice::AmrEncoder encoder;
    std::array<std::int16_t, Voice::AmrFrameSamples> frame{};
    for (int f = 0; f < 10; ++f) {
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<std::int16_t>(6000 * std::sin((f * 160 + i) * 0.2));
        encoder.Encode(frame, amr);
    }
    readers.push_back(
        {"speech.amr", amr, [](const std::string& copy) { Voice::DecodeAmr(copy, "speech.amr"); }});

    // The font the sample ships, with a few glyphs asked of it.
    std::ifstream fontFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    const std::string font(std::istreambuf_iterator<char>(fontFile), {});
    readers.push_back({"wqy-microhei.ttc", font, [](const std::string& copy) {
                           kiln::Ref<kiln::Font> decoded = kiln::Font::Decode(copy, "wqy-microhei.ttc");
                           decoded->RequestCharactersInTexture("Ag中文", 16);
                           kiln::DestroyImmediate(decoded.Get());
                       }});
    SweepAll(readers);
}

TEST_F(FileReaders, SkeletonsWaypointsAndInputReplays) {
    static const std::string atlas =
        R"({"pages": [{"texture": "skelta/hero.png", "regions": {"red": [0, 0, 2, 2], "blue": [2, 0, 2, 2]}}]})";
    static const std::string skeleton = R"({"atlases": ["hero.atlas"],
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "position": [4, 0]}],
      "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
      "skins": {"default": {"body": {"body": {"region": "red", "size": [8, 8]}}}},
      "events": {"step": {"int": 1}},
      "animations": {"wave": {"bones": {"arm": {"angle": [[0, 0], [1, 90]]}}, "events": [[0.5, "step"]]}}})";
    SweepAll({
        {"skeleton atlas", atlas,
         [](const std::string& copy) { addons::skelta::SkeltaAtlas::Parse(copy, "hero.atlas"); }},
        {"skeleton", skeleton,
         [](const std::string& copy) {
             const std::vector<kiln::Ref<addons::skelta::SkeltaAtlas>> atlases = {
                 addons::skelta::SkeltaAtlas::Parse(atlas, "hero.atlas")};
             addons::skelta::SkeletonData::Parse(copy, "hero.skel", atlases);
         }},
        {"waypoints", "255\n4\n0,0\n1,3,\n5,0\n0,2,\n5,5\n1,3,\n0,5\n0,2,\n",
         [](const std::string& copy) {
             const auto waypoints = GraphCollection::DijkstraData::ReadWaypoints(copy, "waypoints");
             GraphCollection::DijkstraData::CreateGraph(waypoints);
         }},
        {"input replay",
         "2 touch down 0 32 24\n30 touch move 0 62 46\n40 key down a\n62 touch up 0 62 46\n70 pause\n",
         [](const std::string& copy) { kiln::InputReplay::Parse(copy, "replay"); }},
    });
}

TEST_F(FileReaders, ModelsOfMeshesSkinsAndClips) {
    // A skinned quad with texture coordinates, colours and a clip, as GLB and as text with its buffer
    // inside.
    hbr::test::GltfBuilder gltf;
    const int corners = gltf.Positions({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    const int uv = gltf.Accessor(std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}, "VEC2", 2);
    const int colours = gltf.Accessor(std::vector<std::uint8_t>(16, 200), "VEC4", 4,
                                      hbr::test::GltfBuilder::UnsignedByte, true);
    const int joints =
        gltf.Accessor(std::vector<std::uint8_t>{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4,
                      hbr::test::GltfBuilder::UnsignedByte);
    const int weights =
        gltf.Accessor(std::vector<float>{1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    gltf.Mesh("Quad", {{{"attributes",
                         {{"POSITION", corners},
                          {"TEXCOORD_0", uv},
                          {"COLOR_0", colours},
                          {"JOINTS_0", joints},
                          {"WEIGHTS_0", weights}}},
                        {"indices", gltf.Indices({0, 2, 1, 0, 3, 2})}}});
    std::vector<float> inverse(32, 0);
    for (std::size_t d = 0; d < 4; ++d) inverse[d * 5] = inverse[16 + d * 5] = 1;
    gltf.json["skins"] = {{{"joints", {1, 2}}, {"inverseBindMatrices", gltf.Accessor(inverse, "MAT4", 16)}}};
    gltf.json["nodes"] = {
        {{"mesh", 0}, {"skin", 0}}, {{"name", "Hip"}, {"children", {2}}}, {{"name", "Leg"}}};
    nlohmann::json sampler = {{"input", gltf.Accessor(std::vector<float>{0, 1}, "SCALAR", 1)},
                              {"output", gltf.Accessor(std::vector<float>{0, 0, 0, 1, 0, 0}, "VEC3", 3)}};
    nlohmann::json channel = {{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}};
    gltf.json["animations"] = nlohmann::json::array(
        {{{"samplers", nlohmann::json::array({sampler})}, {"channels", nlohmann::json::array({channel})}}});
    SweepAll({{"model.glb", gltf.Glb(),
               [](const std::string& copy) { Decode("assets/resources/model.glb", copy); }},
              {"model.gltf", gltf.GltfWithData(),
               [](const std::string& copy) { Decode("assets/resources/model.gltf", copy); }}});
}

}  // namespace
}  // namespace hbr
