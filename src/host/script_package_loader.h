#pragma once
// The loader of packed scripts: a script chunk that reads the boot's package chain through the native
// package module and answers `require`, `loadfile` and `dofile` from it, newest package first.

#include <string>

#include "host/lua_state.h"

namespace hbr {

/// The chunk's text with the package key in it. Run, it answers its loader table, whose
/// `load(name, files)` registers the chain of `files` (base package first) under `name`.
std::string ScriptPackageLoader(const PackageKey& key);

}  // namespace hbr
