#include "src/browser/session_context.h"

namespace browser {

SessionContext::SessionContext(Key key) : key_(std::move(key)) {}

SessionContext::~SessionContext() {
  if (destruction_callback_) std::move(destruction_callback_).Run();
}

}  // namespace browser
