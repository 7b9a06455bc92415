/*
 * Gives a developer-tools front end its folders and saves its files. RegisterFileSystem yields an
 * id, CreateFileSystem turns that id into a name and root URL, and FileSystemToValue makes the
 * record a dictionary. Nothing is kept here: registrations live in the engine's registry, access
 * rights in its process policy and the remembered folders in the preference.
 */
#include "src/browser/devtools/devtools_file_systems.h"

#include <fstream>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"
#include "engine/base/strings/base64.h"
#include "engine/content/browser/child_process_security_policy.h"
#include "engine/content/browser/isolated_file_system_registry.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/prefs/pref_service.h"
#include "src/browser/devtools/devtools_host.h"

namespace browser {

namespace {

// The origin the built-in front end's file systems are named for.
constexpr char kFrontEndOrigin[] = "devtools://devtools";

bool ShowsBuiltInFrontEnd(content::WebContents* devtools_page) {
  content::RenderFrameHost* frame = devtools_page ? devtools_page->GetPrimaryMainFrame() : nullptr;
  // FrontEndUrl is a data URL holding the whole document, so this matches its exact content; a
  // page that has not committed it yet does not qualify.
  return frame && frame->GetLastCommittedURL().spec() == FrontEndUrl();
}

}  // namespace

base::Value::Dict FileSystemToValue(const DevToolsFileSystem& file_system) {
  base::Value::Dict value;
  value.Set(kFileSystemTypeKey, file_system.type);
  value.Set(kFileSystemNameKey, file_system.file_system_name);
  value.Set(kFileSystemRootUrlKey, file_system.root_url);
  value.Set(kFileSystemPathKey, file_system.file_system_path);
  return value;
}

std::string RegisterFileSystem(content::WebContents* devtools_page, const base::FilePath& path) {
  const std::string id = content::IsolatedFileSystemRegistry::Get()->RegisterFileSystemForPath(
      content::kFileSystemTypeNativeLocal, path, kFileSystemRootName);
  // Only the front end the runtime itself shows may reach the folder: any other page (an external front end
  // from the network or the disk) gets the description and no access.
  if (!ShowsBuiltInFrontEnd(devtools_page)) return id;
  content::RenderProcessHost* process = devtools_page->GetPrimaryMainFrame()->GetProcess();
  if (!process) return id;
  // Grants are recorded per renderer process, so a page that moves to another process does not
  // take them along.
  const int child_id = process->GetID();
  content::ChildProcessSecurityPolicy* policy = content::ChildProcessSecurityPolicy::GetInstance();
  using Policy = content::ChildProcessSecurityPolicy;
  for (Policy::FileSystemPermission permission : {Policy::kReadFileSystem, Policy::kWriteFileSystem,
                                                  Policy::kCreateFileSystemFile, Policy::kCopyIntoFileSystem}) {
    policy->GrantFileSystem(child_id, id, permission);
  }
  // The grants above cover access through the file system's id; the plain path needs its own,
  // added only when missing.
  if (!policy->CanReadWritePath(child_id, path.value())) policy->GrantReadWritePath(child_id, path.value());
  return id;
}

DevToolsFileSystem CreateFileSystem(content::WebContents* devtools_page, const std::string& id, const std::string& path,
                                    const std::string& type) {
  // id must come from RegisterFileSystem, and the root name must be the one used there, or the URL
  // would not lead to the registered folder.
  return {type, content::IsolatedFileSystemRegistry::GetFileSystemName(kFrontEndOrigin, id),
          content::IsolatedFileSystemRegistry::GetFileSystemRootUrl(kFrontEndOrigin, id, kFileSystemRootName), path};
}

std::map<std::string, std::string> GetAddedFileSystemPaths(prefs::PrefService* prefs) {
  std::map<std::string, std::string> paths;
  for (const auto [path, type] : prefs->GetDict(kFileSystemPathsPref)) {
    const std::string* text = type.GetIfString();
    paths[path] = text ? *text : std::string();
  }
  return paths;
}

bool WriteToFile(const base::FilePath& path, const std::string& content, bool base64) {
  std::string bytes = content;
  // Decoding comes before the file is opened, so a bad save leaves an existing file as it was.
  // With base64 set, "aGk=" writes the two bytes "hi".
  if (base64 && !base::Base64Decode(content, &bytes)) {
    LOG(ERROR) << kBadBase64Log << path.value();
    return false;
  }
  return base::WriteFile(path, bytes);
}

void AppendToFile(const base::FilePath& path, const std::string& content) {
  // Appending creates a missing file; binary mode keeps "\n" from becoming "\r\n" on Windows.
  std::ofstream file(path.value(), std::ios::binary | std::ios::app);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace browser
