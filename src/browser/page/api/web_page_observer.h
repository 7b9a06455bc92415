#pragma once

// What a page tells the windows that show it, in the order they were added: a window adds itself for as long
// as it hosts the page. A notification may add or remove observers.

#include <string>

#include "engine/base/checked_observer.h"
#include "engine/ui/gfx/rect.h"

namespace api {

class WebPageObserver : public base::CheckedObserver {
 public:
  // The page asks to move or resize its window.
  virtual void OnSetContentBounds(const gfx::Rect& bounds) {}
  // The page asks to be brought to the front.
  virtual void OnActivateContents() {}
  // The page's title changed; told before the page's own event.
  virtual void OnPageTitleUpdated(const std::u16string& title, bool explicit_set) {}

 protected:
  ~WebPageObserver() override = default;
};

}  // namespace api
