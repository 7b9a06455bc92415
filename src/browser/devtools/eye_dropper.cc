/*
 * Binds an inspected page and a colour callback together for the object's lifetime; the page is
 * held by plain pointer and not owned.
 */
#include "src/browser/devtools/eye_dropper.h"

#include <utility>

namespace browser {

EyeDropper::EyeDropper(content::WebContents* inspected, ColorCallback callback)
    : inspected_(inspected), callback_(std::move(callback)) {}

EyeDropper::~EyeDropper() = default;

}  // namespace browser
