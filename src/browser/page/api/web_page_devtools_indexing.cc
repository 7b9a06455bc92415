// The front end's folder indexing and searching, and its eye dropper, served by the page it inspects. Indexing
// and searching run in the page's file-system indexer; their answers reach the front end only while the page
// lives. A folder that is not one of the profile's added folders is answered at once (done, nothing found).

#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/values/json_reader.h"
#include "src/browser/devtools/devtools_file_systems.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_devtools_names.h"
#include "src/browser/session/session_context.h"

namespace api {

namespace {

// Serves a developer tools front end that wants to index or search a folder, or pick a colour from
// the page. A folder request is checked against the folders added to the profile, then handed to
// indexer_ with callbacks that already carry the request id and path, so each answer can be
// matched to its request. The OnDevTools methods pack the results into an argument list in the
// order the front end's function takes them and send it through CallFrontEnd. Running index jobs
// are kept in indexing_jobs_ by request id, from their start until they are stopped or done.
bool IsAddedFolder(content::WebContents* web_contents, const std::string& path) {
  auto* profile = static_cast<browser::SessionContext*>(web_contents->GetBrowserContext());
  return browser::GetAddedFileSystemPaths(profile->GetPrefs()).count(path) > 0;
}

}  // namespace

// Prefers the front end's own web contents and falls back to this page's when there is no host or
// the host has none. The result can still be null, so callers test it before using its profile.
content::WebContents* WebPage::DevToolsProfilePage() const {
  content::WebContents* devtools_page = devtools_host_ ? devtools_host_->GetDevToolsWebContents() : nullptr;
  return devtools_page ? devtools_page : web_contents();
}

void WebPage::DevToolsIndexPath(int request_id, const std::string& path, const std::string& excluded_json) {
  content::WebContents* profile_page = DevToolsProfilePage();
  // The null test has to come first, since IsAddedFolder dereferences the page. The lookup is for
  // the whole path string: adding "/work" does not admit "/work/src".
  if (!profile_page || !IsAddedFolder(profile_page, path)) return OnDevToolsIndexingDone(request_id, path);
  // An id whose job is still listed is ignored without an answer; overwriting its entry would lose
  // the job that DevToolsStopIndexing needs.
  if (indexing_jobs_.count(request_id)) return;
  std::vector<base::FilePath> excluded;
  std::optional<base::Value> folders =
      base::JSONReader::Read(excluded_json, base::JSON_PARSE_RELAXED, base::JSONReader::kStackMaxDepth);
  // Text that does not parse, or is not a list, excludes nothing and the indexing still goes
  // ahead. Entries that are not strings are skipped: ["/a", 7, "/b"] excludes "/a" and "/b".
  if (folders && folders->is_list()) {
    for (const base::Value& folder : folders->GetList()) {
      if (folder.is_string()) excluded.emplace_back(folder.GetString());
    }
  }
  base::WeakPtr<WebPage> weak = GetWeakPtr();
  indexing_jobs_[request_id] =
      indexer_->IndexPath(base::FilePath(path), std::move(excluded),
                          base::BindRepeating(&WebPage::OnDevToolsIndexingTotalWork, weak, request_id, path),
                          base::BindRepeating(&WebPage::OnDevToolsIndexingWorked, weak, request_id, path),
                          base::BindOnce(&WebPage::OnDevToolsIndexingDone, weak, request_id, path));
}

// Sends no answer of its own to the front end. An id that is unknown or already finished is
// ignored.
void WebPage::DevToolsStopIndexing(int request_id) {
  auto job = indexing_jobs_.find(request_id);
  if (job == indexing_jobs_.end()) return;
  // Stop must come before the erase, which invalidates the iterator and drops the map's hold on
  // the job.
  job->second->Stop();
  indexing_jobs_.erase(job);
}

// A search is not entered in indexing_jobs_, so DevToolsStopIndexing cannot cancel it.
void WebPage::DevToolsSearchInPath(int request_id, const std::string& path, const std::string& query) {
  content::WebContents* profile_page = DevToolsProfilePage();
  if (!profile_page || !IsAddedFolder(profile_page, path)) return OnDevToolsSearchCompleted(request_id, path, {});
  indexer_->SearchInPath(base::FilePath(path), query,
                         base::BindOnce(&WebPage::OnDevToolsSearchCompleted, GetWeakPtr(), request_id, path));
}

void WebPage::DevToolsSetEyeDropperActive(bool active) {
  if (!devtools_host_ || !devtools_host_->GetWebContents()) return;
  if (!active) {
    eye_dropper_.reset();
    return;
  }
  // The page owns the eye dropper, so the callback never outlives it.
  eye_dropper_ = std::make_unique<browser::EyeDropper>(
      devtools_host_->GetWebContents(), base::BindRepeating(&WebPage::OnDevToolsColorPicked, base::Unretained(this)));
}

void WebPage::OnDevToolsIndexingTotalWork(int request_id, const std::string& path, int total) {
  std::vector<base::Value> arguments;
  arguments.emplace_back(request_id);
  arguments.emplace_back(path);
  arguments.emplace_back(total);
  CallFrontEnd(page_devtools::kIndexingTotalWorkFunction, std::move(arguments));
}

void WebPage::OnDevToolsIndexingWorked(int request_id, const std::string& path, int worked) {
  std::vector<base::Value> arguments;
  arguments.emplace_back(request_id);
  arguments.emplace_back(path);
  arguments.emplace_back(worked);
  CallFrontEnd(page_devtools::kIndexingWorkedFunction, std::move(arguments));
}

void WebPage::OnDevToolsIndexingDone(int request_id, const std::string& path) {
  // The entry goes before the front end is told, so the id is free again by the time it hears.
  // Erasing an id that has no entry does nothing.
  indexing_jobs_.erase(request_id);
  std::vector<base::Value> arguments;
  arguments.emplace_back(request_id);
  arguments.emplace_back(path);
  CallFrontEnd(page_devtools::kIndexingDoneFunction, std::move(arguments));
}

void WebPage::OnDevToolsSearchCompleted(int request_id, const std::string& path, std::vector<std::string> files) {
  base::Value::List list;
  for (std::string& file : files) list.Append(std::move(file));
  std::vector<base::Value> arguments;
  arguments.emplace_back(request_id);
  arguments.emplace_back(path);
  arguments.emplace_back(std::move(list));
  CallFrontEnd(page_devtools::kSearchCompletedFunction, std::move(arguments));
}

// The four channels travel as one dictionary argument, with no request id.
void WebPage::OnDevToolsColorPicked(int red, int green, int blue, int alpha) {
  base::Value::Dict color;
  color.Set(page_devtools::kRedKey, red);
  color.Set(page_devtools::kGreenKey, green);
  color.Set(page_devtools::kBlueKey, blue);
  color.Set(page_devtools::kAlphaKey, alpha);
  std::vector<base::Value> arguments;
  arguments.emplace_back(std::move(color));
  CallFrontEnd(page_devtools::kEyeDropperPickedColorFunction, std::move(arguments));
}

}  // namespace api
