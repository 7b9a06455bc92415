#pragma once

// Module scripts of a document (<script type="module">): each is compiled as a module, its static imports
// resolved against the importing module's URL (a URL, or a path starting "/", "./" or "../") and loaded
// through the document's host, each URL once per document, then it is evaluated in the main world. Errors
// (a bare specifier, an import that does not load, an exception) go to the frame's console.
//
// Render thread only.

#include <v8.h>

#include <map>
#include <string>

#include "engine/net/url.h"

namespace web {

class DocumentHost;
class Frame;

// The modules of one document, by URL.
class ModuleMap {
 public:
  ModuleMap() = default;
  ModuleMap(const ModuleMap&) = delete;
  ModuleMap& operator=(const ModuleMap&) = delete;

 private:
  friend class ModuleLoading;
  std::map<std::string, v8::Global<v8::Module>> modules_;
  std::multimap<int, std::string> urls_by_identity_;
};

// Returns whether the module ran without an exception.
bool RunModuleScript(Frame& frame, ModuleMap& modules, const std::string& source, const net::Url& url,
                     DocumentHost* host);

}  // namespace web
