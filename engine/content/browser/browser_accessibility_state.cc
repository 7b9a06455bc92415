/*
 * Builds the process's single accessibility state on the first GetInstance call and never destroys
 * it.
 */
#include "engine/content/browser/browser_accessibility_state.h"

#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"

namespace content {

// Being the state's friend lets it use the private constructor.
class BrowserAccessibilityStateHolder {
 public:
  BrowserAccessibilityState state;
};

BrowserAccessibilityState* BrowserAccessibilityState::GetInstance() {
  DCHECK_ON_MAIN_THREAD();
  static base::NoDestructor<BrowserAccessibilityStateHolder> holder;
  return &holder->state;
}

}  // namespace content
