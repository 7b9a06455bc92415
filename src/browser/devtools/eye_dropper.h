#pragma once

// Picks colours from an inspected page for the front end. The simulated system has no screen to sample: the
// colours come from tests (test controls), each handed to the callback as red, green, blue and alpha.

#include "engine/base/functional/callback.h"
#include "engine/content/browser/web_contents.h"

namespace browser {

class EyeDropper {
 public:
  using ColorCallback = base::RepeatingCallback<void(int, int, int, int)>;

  EyeDropper(content::WebContents* inspected, ColorCallback callback);
  EyeDropper(const EyeDropper&) = delete;
  EyeDropper& operator=(const EyeDropper&) = delete;
  ~EyeDropper();

  content::WebContents* inspected() const { return inspected_; }
  // A colour picked from the page.
  void PickColor(int red, int green, int blue, int alpha) { callback_.Run(red, green, blue, alpha); }

 private:
  content::WebContents* const inspected_;
  ColorCallback callback_;
};

}  // namespace browser
