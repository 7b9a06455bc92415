#include "src/binding/current_environment.h"

namespace binding {

node::Environment* CurrentEnvironment(v8::Isolate* isolate) {
  if (!isolate || !isolate->InContext()) return nullptr;
  v8::HandleScope scope(isolate);
  // The script runtime tells its own contexts apart by a tag in their embedder data; other contexts give null.
  return node::GetCurrentEnvironment(isolate->GetCurrentContext());
}

}  // namespace binding
