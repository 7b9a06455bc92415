#include "engine/content/browser/browser_accessibility_state.h"

#include "engine/base/memory/no_destructor.h"

namespace content {

class BrowserAccessibilityStateHolder {
 public:
  BrowserAccessibilityState state;
};

BrowserAccessibilityState* BrowserAccessibilityState::GetInstance() {
  static base::NoDestructor<BrowserAccessibilityStateHolder> holder;
  return &holder->state;
}

}  // namespace content
