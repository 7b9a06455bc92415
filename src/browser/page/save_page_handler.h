#pragma once

// Saves a page for a script and settles the script's promise when the save ends: resolved once the files
// are written, rejected with the reason otherwise. It owns itself until then.
//
//   (new browser::SavePageHandler(contents, std::move(promise)))->Handle(path, type);
//
// UI thread only.

#include <optional>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/content/browser/save_page_type.h"
#include "src/binding/promise.h"

namespace content {
class WebContents;
}

namespace browser {

class SavePageHandler {
 public:
  SavePageHandler(content::WebContents* web_contents, binding::Promise<void> promise);
  SavePageHandler(const SavePageHandler&) = delete;
  SavePageHandler& operator=(const SavePageHandler&) = delete;

  // Starts the save; the handler deletes itself once it settled the promise. Complete HTML puts the other
  // frames' documents into "<path without its extension>_files" beside the file.
  void Handle(const base::FilePath& path, content::SavePageType type);

 private:
  ~SavePageHandler() = default;
  void OnSaved(std::optional<std::string> error);

  content::WebContents* const web_contents_;
  binding::Promise<void> promise_;
};

}  // namespace browser
