#include "src/browser/test_controls/page_request_controls.h"

#include <string>
#include <vector>

#include "engine/content/browser/web_contents.h"
#include "src/binding/module_exports.h"
#include "src/browser/api/web_page.h"

namespace test_controls {
namespace {

// How many times the page's renderer preferences were sent to its renderer; -1 for a page that has gone.
int RendererPreferencePushes(api::WebPage* page) {
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  return contents ? contents->GetRendererPrefsPushCountForTesting() : -1;
}

// The editing commands the page's engine page ran, oldest first.
std::vector<std::string> PageEditCommands(api::WebPage* page) {
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  return contents ? contents->GetEditCommandLogForTesting() : std::vector<std::string>();
}

}  // namespace

void AddPageRequestControls(binding::ModuleExports& members) {
  members.SetMethod("rendererPreferencePushes", &RendererPreferencePushes);
  members.SetMethod("pageEditCommands", &PageEditCommands);
}

}  // namespace test_controls
