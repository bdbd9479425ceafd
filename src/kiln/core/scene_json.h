#pragma once
// The JSON form of scenes and templates (see scene.h); private to the core.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kiln/core/object.h"

namespace kiln {

class Sceno;

/// A parsed file, ready to be built on the main thread.
struct ParsedTree {
    std::string file;
    nlohmann::json document;
};

/// Parses a scene or a template; throws SceneFormatError naming the file on bad JSON or nesting that
/// goes too deep.
std::shared_ptr<const ParsedTree> ParseScene(std::string_view text, std::string_view file);
std::shared_ptr<const ParsedTree> ParseTemplate(std::string_view text, std::string_view file);

/// Builds the objects of a parsed scene as roots of the scene that new roots join, and its settings
/// (SceneSettings) into `settings` when given. On a malformed object the objects made so far are
/// destroyed and SceneFormatError names the file and the place.
std::vector<Sceno*> BuildParsedScene(const ParsedTree& tree, std::vector<Ref<Object>>* settings = nullptr);
Sceno* BuildParsedTemplate(const ParsedTree& tree, Sceno* parent);
/// Builds a described object that is no scene object (see Scenes::BuildObjects).
std::vector<Ref<Object>> BuildParsedObjects(const ParsedTree& tree);

}  // namespace kiln
