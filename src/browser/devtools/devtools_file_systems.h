#pragma once

// The folders a developer-tools front end works on: registered as isolated file systems for the front end's
// renderer, described to it as records of four texts, and kept per profile in a dictionary preference
// (path -> type) that outlives the page.

#include <map>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/web_contents.h"

namespace prefs {
class PrefService;
}

namespace browser {

// The profile preference of the added folders.
inline constexpr char kFileSystemPathsPref[] = "devtools.file_system_paths";
// The root name of every folder's file system.
inline constexpr char kFileSystemRootName[] = "<root>";

// Logged, followed by the path, when a save's base64 does not decode.
inline constexpr char kBadBase64Log[] = "Invalid base64. Not saving: ";

// The keys of a folder's record for the front end.
inline constexpr char kFileSystemTypeKey[] = "type";
inline constexpr char kFileSystemNameKey[] = "fileSystemName";
inline constexpr char kFileSystemRootUrlKey[] = "rootURL";
inline constexpr char kFileSystemPathKey[] = "fileSystemPath";

struct DevToolsFileSystem {
  std::string type;
  std::string file_system_name;
  std::string root_url;
  std::string file_system_path;
};

base::Value::Dict FileSystemToValue(const DevToolsFileSystem& file_system);

// Registers `path` as a file system for the DevTools page; its renderer gets the four file-system grants and the
// path only when the page shows the built-in front end (any other page gets the id and nothing else). The id.
std::string RegisterFileSystem(content::WebContents* devtools_page, const base::FilePath& path);
DevToolsFileSystem CreateFileSystem(content::WebContents* devtools_page, const std::string& id, const std::string& path,
                                    const std::string& type);
// The preference as a map ordered by path (bytewise); a type that is not a string reads as "".
std::map<std::string, std::string> GetAddedFileSystemPaths(prefs::PrefService* prefs);

// Writes `content` (decoded first when `base64`) to `path`, creating or truncating it; false when the base64 does
// not decode (nothing written, logged) or the write fails. May block.
bool WriteToFile(const base::FilePath& path, const std::string& content, bool base64);
void AppendToFile(const base::FilePath& path, const std::string& content);

}  // namespace browser
