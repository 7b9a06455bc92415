#pragma once

// A page's zoom, kept on its engine page: the level scripts set (level 0 is factor 1; each step is a factor
// of 1.2, src/common/api/page_zoom.h).

#include "engine/base/memory/supports_user_data.h"
#include "engine/content/browser/web_contents.h"

namespace browser {

class ZoomController : public base::SupportsUserData::Data {
 public:
  // The controller of `web_contents`, made on first use.
  static ZoomController* GetOrCreate(content::WebContents* web_contents);

  void SetZoomLevel(double level) { level_ = level; }
  double GetZoomLevel() const { return level_; }

 private:
  double level_ = 0;
};

}  // namespace browser
