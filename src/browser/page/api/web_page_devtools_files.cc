// The developer-tools front end's folders and files, served by the page it inspects: folders added, removed
// and listed (the profile's preference, isolated file systems for the front end's renderer), and files saved
// and appended to on the page's file runner.
//
// A save is answered once the file is written: "savedURL" after a good write, "canceledSaveURL" after a failed
// one or base64 that does not decode. Without a DevTools page, adding or removing a folder changes only the
// preference of the inspected page's profile.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/isolated_file_system_registry.h"
#include "src/binding/call_arguments.h"
#include "src/binding/file_path_converter.h"
#include "src/browser/devtools/devtools_file_systems.h"
#include "src/browser/dialog/api/dialog_settings.h"
#include "src/browser/dialog/file_dialog.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_devtools_names.h"
#include "src/browser/session/session_context.h"

namespace api {

namespace {

// The cast is unchecked: it relies on the browser context being a SessionContext, and the caller
// must pass a page that is not null.
browser::SessionContext* ProfileOf(content::WebContents* web_contents) {
  return static_cast<browser::SessionContext*>(web_contents->GetBrowserContext());
}

// Builds the list by moving the value in, since base::Value cannot be copied and so cannot come
// from an initializer list.
std::vector<base::Value> Arguments(base::Value first) {
  std::vector<base::Value> arguments;
  arguments.push_back(std::move(first));
  return arguments;
}

}  // namespace

void WebPage::AddDevToolsFileSystem(binding::CallArguments* args) {
  base::FilePath path;
  if (!args->GetNext(&path)) return args->SkipAndThrowError();
  // An empty path has to be refused here, because DevToolsAddFileSystem takes one as a request to
  // ask the user for a folder.
  if (path.empty()) return args->ThrowErrorMessage(page_devtools::kEmptyPathMessage);
  DevToolsAddFileSystem(std::string(), path);
}

void WebPage::RemoveDevToolsFileSystem(binding::CallArguments* args) {
  base::FilePath path;
  if (!args->GetNext(&path)) return args->SkipAndThrowError();
  if (path.empty()) return args->ThrowErrorMessage(page_devtools::kEmptyPathMessage);
  DevToolsRemoveFileSystem(path);
}

// Calls a function of the front end's object with the arguments in order. Without a host the
// message is dropped, so callers need no check of their own.
void WebPage::CallFrontEnd(const std::string& function, std::vector<base::Value> arguments) {
  if (devtools_host_) devtools_host_->CallFrontendFunction(browser::kFrontEndObject, function, std::move(arguments));
}

// Serves both scripts, which pass a path and an empty type, and calls without a path, which open a
// folder dialog. The preference is written first. Only then, if a DevTools page exists, is the
// folder registered for it and announced.
void WebPage::DevToolsAddFileSystem(const std::string& type, const base::FilePath& chosen) {
  if (!devtools_host_ || !web_contents()) return;
  base::FilePath path = chosen;
  if (path.empty()) {
    DialogSettings settings;
    settings.properties = browser::file_dialog::kOpenDirectory;
    settings.offscreen = IsOffscreen();
    std::vector<base::FilePath> paths;
    // Cancelling the dialog, or getting no usable path from it, ends the call before the
    // preference or the front end is touched.
    if (!browser::file_dialog::ShowOpenDialogSync(settings, &paths) || paths.empty() || paths.front().empty()) return;
    path = paths.front();
  }
  content::WebContents* devtools_page = devtools_host_->GetDevToolsWebContents();
  // The DevTools page's profile is preferred, as DevToolsRequestFileSystems reads the list from
  // that one. The inspected page's profile stands in when no DevTools page exists.
  browser::SessionContext* profile = ProfileOf(devtools_page ? devtools_page : web_contents());
  prefs::PrefService* prefs = profile->GetPrefs();
  // The path is the key, so adding a folder twice does nothing the second time: its stored type
  // stays, and the front end gets no second message.
  if (browser::GetAddedFileSystemPaths(prefs).count(path.value())) return;
  // The stored dictionary is edited as a copy and set back whole, which keeps the entries of the
  // other folders.
  base::Value::Dict added = prefs->GetDict(browser::kFileSystemPathsPref).Clone();
  added.Set(path.value(), type);
  prefs->SetDict(browser::kFileSystemPathsPref, std::move(added));
  profile->CommitPrefs();
  // The folder is already stored by now, so a front end that later asks for the list through
  // DevToolsRequestFileSystems can still receive it.
  if (!devtools_page) return;
  const std::string id = browser::RegisterFileSystem(devtools_page, path);
  std::vector<base::Value> arguments;
  arguments.emplace_back(std::string());
  arguments.emplace_back(browser::FileSystemToValue(browser::CreateFileSystem(devtools_page, id, path.value(), type)));
  CallFrontEnd(page_devtools::kFileSystemAddedFunction, std::move(arguments));
}

void WebPage::DevToolsRemoveFileSystem(const base::FilePath& path) {
  if (!devtools_host_ || !web_contents()) return;
  // Access by path is revoked first, whether or not a DevTools page exists.
  content::IsolatedFileSystemRegistry::Get()->RevokeFileSystemByPath(path);
  content::WebContents* devtools_page = devtools_host_->GetDevToolsWebContents();
  browser::SessionContext* profile = ProfileOf(devtools_page ? devtools_page : web_contents());
  prefs::PrefService* prefs = profile->GetPrefs();
  base::Value::Dict added = prefs->GetDict(browser::kFileSystemPathsPref).Clone();
  // Removing a path that was not stored changes nothing in the dictionary, yet an open front end
  // is still told of the removal.
  added.Remove(path.value());
  prefs->SetDict(browser::kFileSystemPathsPref, std::move(added));
  profile->CommitPrefs();
  if (devtools_page) CallFrontEnd(page_devtools::kFileSystemRemovedFunction, Arguments(base::Value(path.value())));
}

// Answers with one list of all stored folders that still exist, registering each for the DevTools
// page on the way. The list may be empty, and it is sent even then.
void WebPage::DevToolsRequestFileSystems() {
  content::WebContents* devtools_page = devtools_host_ ? devtools_host_->GetDevToolsWebContents() : nullptr;
  if (!devtools_page) return;
  base::Value::List file_systems;
  // A folder that is skipped keeps its entry in the preference, so it is listed again once the
  // directory is back.
  for (const auto& [path, type] : browser::GetAddedFileSystemPaths(ProfileOf(devtools_page)->GetPrefs())) {
    // A folder that went since it was added is not handed out.
    if (!base::DirectoryExists(base::FilePath(path))) continue;
    const std::string id = browser::RegisterFileSystem(devtools_page, base::FilePath(path));
    file_systems.Append(browser::FileSystemToValue(browser::CreateFileSystem(devtools_page, id, path, type)));
  }
  CallFrontEnd(page_devtools::kFileSystemsLoadedFunction, Arguments(base::Value(std::move(file_systems))));
}

// Remembers in saved_files_ which path each URL was saved to. The first save of "a.js" asks for a
// path, say /tmp/a.js. Later saves of it write there without asking, unless save_as is set.
void WebPage::DevToolsSaveToFile(const std::string& url, const std::string& content, bool save_as, bool base64) {
  base::FilePath path;
  auto saved = saved_files_.find(url);
  if (saved != saved_files_.end() && !save_as) {
    path = saved->second;
  } else {
    DialogSettings settings;
    settings.title = url;
    settings.default_path = base::FilePath(url);
    settings.offscreen = IsOffscreen();
    // Cancelling returns before saved_files_ is changed, so a path remembered from an earlier save
    // stays in use.
    if (!browser::file_dialog::ShowSaveDialogSync(settings, &path)) {
      CallFrontEnd(page_devtools::kCanceledSaveUrlFunction, Arguments(base::Value(url)));
      return;
    }
  }
  // Stored before the write has run, so DevToolsAppendToFile finds the path even while the save is
  // still pending.
  saved_files_[url] = path;
  // The write gets its own copies of path and content, as it runs after this method has returned.
  // Its result comes back to the calling sequence, where the front end can be called.
  file_task_runner_->PostTaskAndReplyWithResult(
      base::BindOnce(&browser::WriteToFile, path, content, base64),
      base::BindOnce(
          [](base::WeakPtr<WebPage> page, std::string url, base::FilePath path, bool written) {
            // The page may be destroyed while the write runs. The weak pointer is then null and no
            // answer is sent.
            if (!page) return;
            if (!written)
              return page->CallFrontEnd(page_devtools::kCanceledSaveUrlFunction, Arguments(base::Value(url)));
            std::vector<base::Value> arguments;
            arguments.emplace_back(url);
            arguments.emplace_back(path.value());
            page->CallFrontEnd(page_devtools::kSavedUrlFunction, std::move(arguments));
          },
          GetWeakPtr(), url, path));
}

void WebPage::DevToolsAppendToFile(const std::string& url, const std::string& content) {
  auto saved = saved_files_.find(url);
  // Only a URL with a remembered path can be appended to. For others nothing is written or
  // answered, and no dialog opens.
  if (saved == saved_files_.end()) return;
  // This message goes out before the append is queued, so it does not carry the result of the
  // write.
  CallFrontEnd(page_devtools::kAppendedToUrlFunction, Arguments(base::Value(url)));
  file_task_runner_->PostTask(base::BindOnce(&browser::AppendToFile, saved->second, content));
}

}  // namespace api
