// hbr-pack: content folders in, app package and server tree out.
//   hbr-pack package CONTENT --out DIR [--plan FILE] [--file TREE_PATH=FILE]... [--server URL]
//   hbr-pack server CONTENT --plan FILE --base EARLIER_CONTENT [--base-plan FILE] --out DIR [...]
// Exit status 0 when the output is written, 2 and one line naming the fault otherwise.

#include <cstdio>

#include <CLI/CLI.hpp>

#include "tools/pack/packer.h"

namespace {

// Splits each item at its first "=", so a tree path cannot hold one but a file name can: "a/b=c=d"
// gives "a/b" and "c=d". Items keep their order, and repeated tree paths are passed on as given.
std::vector<std::pair<std::string, std::filesystem::path>> Extra(const std::vector<std::string>& given) {
    std::vector<std::pair<std::string, std::filesystem::path>> extra;
    for (const std::string& item : given) {
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == item.size())
            throw hbr::pack::PackError("--file takes TREE_PATH=FILE, not \"" + item + "\"");
        extra.emplace_back(item.substr(0, equals), item.substr(equals + 1));
    }
    return extra;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Packs a content folder into an app package, or into the server tree of a later state.");
    // Exactly one subcommand must be given, so once parsing succeeds, a run that is not "package"
    // must be "server".
    app.require_subcommand(1);
    hbr::pack::PackOptions options;
    std::string content, base, out;
    std::vector<std::string> files;
    // Both subcommands bind the same variables, which cannot clash because a run parses only one
    // of them. The defaults that the help shows are read from options at this point.
    const auto common = [&](CLI::App* command) {
        command->add_option("content", content, "The content folder (with its plan)")->required();
        command->add_option("--plan", options.plan, "The plan's file name in the content folder")
            ->capture_default_str();
        command->add_option("--out", out, "The folder to write; replaced whole")->required();
        command->add_option("--file", files, "A file laid over the content's tree, as TREE_PATH=FILE");
        command->add_option("--server", options.server, "Where the server tree is served")
            ->capture_default_str();
        command->add_option("--level", options.compressionLevel, "zstd level of bundle entries, 1 to 19")
            ->check(CLI::Range(1, 19))
            ->capture_default_str();
    };
    CLI::App* package = app.add_subcommand("package", "Writes the app package");
    common(package);
    CLI::App* server = app.add_subcommand("server", "Writes the server tree for an app packed from --base");
    common(server);
    // Independent of --plan: giving only --plan leaves the earlier state on "pack.json".
    std::string basePlan = "pack.json";
    server->add_option("--base", base, "The content folder the app package was made from")->required();
    server->add_option("--base-plan", basePlan, "The plan the app package was made with")
        ->capture_default_str();
    server->add_option("--branch", options.branch, "Branch below the patch server")->capture_default_str();
    server->add_option("--cfg-id", options.cfgId, "Configuration id below the patch server")
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // The help requests derive from ParseError, so they have to be caught before it; otherwise
        // asking for help would end with status 2.
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "hbr-pack: %s\n", error.what());
        return 2;
    }
    try {
        options.content = content;
        // Stays inside the try block so that a malformed --file item is reported like a packing
        // error.
        options.extra = Extra(files);
        if (package->parsed()) {
            // The package is built in full before WriteFolder starts, so a packing error leaves
            // the output folder as it was. The prefix puts the files in DIR/assets, but DIR itself
            // is what gets replaced.
            hbr::pack::WriteFolder(hbr::pack::BuildPackage(options), out, "assets");
        } else {
            // The earlier state is packed again from its folder, with the same --file items and
            // --level as the later one. These must match the ones the app package was made with,
            // or the rebuilt bundles may differ from those in the app.
            hbr::pack::PackOptions earlier = options;
            earlier.content = base;
            earlier.plan = basePlan;
            // The later state goes first; both parameters have the same type, so the compiler
            // would accept them swapped.
            hbr::pack::WriteFolder(hbr::pack::BuildServerTree(options, earlier), out);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "hbr-pack: %s\n", error.what());
        return 2;
    }
    return 0;
}
