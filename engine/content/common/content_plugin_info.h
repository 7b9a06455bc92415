#pragma once

// A plugin that the embedder builds in, as the engine lists it.

#include <string>
#include <vector>

#include "engine/base/files/file_path.h"

namespace content {

// The engine's name for its built-in document viewer plugin.
inline constexpr char kPdfViewerPluginName[] = "PDF Viewer";

struct WebPluginMimeType {
  std::string mime_type;
  std::vector<std::string> file_extensions;
  std::string description;
};

struct ContentPluginInfo {
  // Runs inside the engine rather than from a library on disk.
  bool is_internal = false;
  // Runs in a process of its own.
  bool is_out_of_process = false;
  std::string name;
  std::string version;
  std::string description;
  // For an internal plugin, a name that identifies it rather than a file.
  base::FilePath path;
  std::vector<WebPluginMimeType> mime_types;
};

}  // namespace content
