/*
 * Puts a class's factory behind a function template: CreateClassConstructorTemplate binds the
 * factory as the first argument of Construct, which then runs on each call of the class's
 * function. The bound factory is shared by all those calls.
 */
#include "src/binding/class_constructor.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "src/binding/function_template.h"

namespace binding {

namespace {

void Construct(const ClassFactory& factory, CallArguments* args) {
  if (!args->IsConstructCall()) return args->ThrowErrorMessage(kCalledWithoutNewMessage);
  ScriptWrapperBase* object = nullptr;
  {
    // Tells a factory that threw from one that merely returned null; without it, the generic error
    // below could replace the factory's own exception.
    v8::TryCatch try_catch(args->isolate());
    object = factory.Run(args);
    if (try_catch.HasCaught()) {
      // On to the caller's handler.
      try_catch.ReThrow();
      return;
    }
  }
  // Outside the try-catch, which would take it.
  if (!object) args->ThrowError();
}

}  // namespace

v8::Local<v8::FunctionTemplate> CreateClassConstructorTemplate(v8::Isolate* isolate, ClassFactory factory) {
  // Stops at set-up instead of at a script's first `new`.
  CHECK(!factory.is_null());
  v8::Local<v8::FunctionTemplate> class_template =
      CreateFunctionTemplate(isolate, base::BindRepeating(&Construct, std::move(factory)));
  class_template->InstanceTemplate()->SetInternalFieldCount(ScriptWrapperBase::kInternalFieldCount);
  return class_template;
}

}  // namespace binding
