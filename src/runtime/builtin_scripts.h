#pragma once

// The runtime's own scripts (lib/**/*.js), compiled into the executable when it is built. A script's id is
// "kestrane/js2c/" followed by its path under lib/ without ".js" and without the process folder (browser/,
// common/, renderer/, utility/) it is sorted into: lib/common/bootstrap.js is "kestrane/js2c/bootstrap",
// lib/browser/browser_init.js is "kestrane/js2c/browser_init", lib/archive/install.js is
// "kestrane/js2c/archive/install".

#include <span>
#include <string>
#include <string_view>

namespace runtime {

struct BuiltinScript {
  std::string_view id;
  std::string_view source;
};

inline constexpr char kBuiltinScriptIdPrefix[] = "kestrane/js2c/";
// Run by every script-runtime environment once the runtime's own bootstrap is done.
inline constexpr char kBootstrapScriptId[] = "kestrane/js2c/bootstrap";
// The parameters of the bootstrap and of every script it loads through its `require`, in this order; the
// executable's code caches are made for this list.
inline constexpr char kProcessParameter[] = "process";
inline constexpr char kRequireParameter[] = "require";

// Every built-in script, sorted by id.
std::span<const BuiltinScript> BuiltinScripts();

// The script with `id`, or null.
const BuiltinScript* FindBuiltinScript(std::string_view id);

// The init script of an environment type ("browser", "renderer", ...): "kestrane/js2c/<type>_init".
std::string InitScriptId(std::string_view type_name);

}  // namespace runtime
