/*
 * Counts up one shared atomic, so concurrent callers get different ids.
 */
#include "engine/content/common/child_process_id.h"

#include <atomic>

namespace content {

int GenerateChildProcessId() {
  static std::atomic<int> last_id{0};
  return ++last_id;
}

}  // namespace content
