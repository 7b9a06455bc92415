/*
 * Enters the context in the constructor and leaves it through member destruction; the early return
 * leaves context_scope_ unset, which entered() reports.
 */
#include "src/binding/wrapper_context_scope.h"

namespace binding {

WrapperContextScope::WrapperContextScope(v8::Isolate* isolate, const ScriptWrapperBase* object)
    : locker_(isolate), handles_(isolate), wrapper_(object->GetWrapper()) {
  if (wrapper_.IsEmpty() || !wrapper_->GetCreationContext().ToLocal(&context_)) return;
  context_scope_.emplace(context_);
}

WrapperContextScope::~WrapperContextScope() = default;

}  // namespace binding
