#include "src/browser/page/save_page_handler.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/web_contents.h"

namespace browser {
namespace {

constexpr char kSaveFailedLeadIn[] = "Failed to save the page: ";

}  // namespace

SavePageHandler::SavePageHandler(content::WebContents* web_contents, binding::Promise<void> promise)
    : web_contents_(web_contents), promise_(std::move(promise)) {}

void SavePageHandler::Handle(const base::FilePath& path, content::SavePageType type) {
  const base::FilePath folder = path.RemoveExtension().InsertBeforeExtension("_files");
  // The engine answers once, at the latest when the page's renderer goes.
  web_contents_->SavePage(path, folder, type, base::BindOnce(&SavePageHandler::OnSaved, base::Unretained(this)));
}

void SavePageHandler::OnSaved(std::optional<std::string> error) {
  if (error) {
    promise_.RejectWithErrorMessage(kSaveFailedLeadIn + *error);
  } else {
    promise_.Resolve();
  }
  delete this;
}

}  // namespace browser
