/*
 * Keeps a window request's record on an engine page as user data, which the engine page then owns.
 * GetOrCreate hands back an existing record, so later callers add to it.
 */
#include "src/browser/page/new_window_request_info.h"

namespace browser {
namespace {

const int kUserDataKey = 0;

}  // namespace

// static
NewWindowRequestInfo* NewWindowRequestInfo::FromWebContents(content::WebContents* web_contents) {
  return static_cast<NewWindowRequestInfo*>(web_contents->GetUserData(&kUserDataKey));
}

// static
NewWindowRequestInfo* NewWindowRequestInfo::GetOrCreate(content::WebContents* web_contents) {
  if (NewWindowRequestInfo* info = FromWebContents(web_contents)) return info;
  auto info = std::make_unique<NewWindowRequestInfo>();
  // Taken before the move empties `info`.
  NewWindowRequestInfo* raw = info.get();
  web_contents->SetUserData(&kUserDataKey, std::move(info));
  return raw;
}

}  // namespace browser
