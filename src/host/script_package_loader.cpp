#include "host/script_package_loader.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace hbr {
namespace {

// A look-up that finds nothing answers a text and never a chunk: `require` shows the text among its
// searchers' explanations, and `loadfile` answers nil and the text. The two "\n\t" of the texts are a
// backslash and a letter each, as the scripts have always seen them.
constexpr std::string_view chunk = R"(
local gnback = require('gnback')
local KEY_BYTES = { @KEY@ }
local key = {}
for i = 1, #KEY_BYTES do key[i] = string.char(KEY_BYTES[i]) end
key = table.concat(key)

local chains = {}
local loader = {}

function loader.load(mod, files)
    if type(files) == 'table' then
        local expected = 0
        local chain = {}
        for _, path in ipairs(files) do
            local pkg, header, from, to = gnback.open(path)
            if from ~= expected then error('Invalid patch file version ' .. path) end
            expected = to
            pkg:init(gnback.decompress(header, key))
            table.insert(chain, 1, pkg)
        end
        chains[mod] = { chain = chain }
    else
        local pkg, header, from = gnback.open(files)
        if from ~= 0 then error(files .. ' is a patch file') end
        pkg:init(gnback.decompress(header, key))
        chains[mod] = { single = pkg }
    end
end

local function lookup(name)
    local entry = chains['LuaScript']
    if not entry then return nil, [[\n\tno LuaScript']] end
    local path = string.lower((string.gsub(name, '%.', '/')) .. '.lua')
    if entry.single then
        local text = entry.single:load(path)
        if type(text) == 'string' then return text end
    else
        local pending
        for i = 1, #entry.chain do
            local answer = entry.chain[i]:load(path, pending)
            if answer == nil then break end
            if type(answer) == 'string' then return answer end
            pending = answer
        end
    end
    return nil, string.format([[\n\tno file '%s' in gnb '%s']], path, 'LuaScript')
end

table.insert(package.searchers, function(name)
    local text, missing = lookup(name)
    if not text then return missing end
    return function(mod, found) return gnback.load(found, '@' .. mod)(mod) end, text
end)

loadfile = function(name)
    local text, missing = lookup(name)
    if not text then return nil, missing end
    return gnback.load(text, '@' .. name)
end

dofile = function(name)
    local f, missing = loadfile(name)
    if not f then error(missing, 2) end
    return f(name)
end

return loader
)";

}  // namespace

std::string ScriptPackageLoader(const PackageKey& key) {
    std::string text(chunk);
    text.replace(text.find("@KEY@"), 5, fmt::format("{}", fmt::join(key, ", ")));
    return text;
}

}  // namespace hbr
