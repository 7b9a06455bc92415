/*
 * Adds functions to a module's exports through chained calls that share one flag, ok_: after a
 * failure the later calls do nothing but return the object.
 */
#include "src/binding/module_exports.h"

#include <utility>

#include "engine/gin/converter.h"

namespace binding {

// Members are built in declaration order, so the handle scope opens first and closes last.
ModuleExports::ModuleExports(v8::Local<v8::Object> exports, v8::Local<v8::Context> context)
    : handle_scope_(context->GetIsolate()), context_scope_(context), exports_(context->GetIsolate(), exports) {}

ModuleExports& ModuleExports::SetOneTimeMethod(std::string_view name, TranslatedCallback callback) {
  if (ok_) ok_ = exports_.SetOneTimeMethod(name, std::move(callback));
  return *this;
}

ModuleExports& ModuleExports::SetFunction(std::string_view name, v8::Local<v8::FunctionTemplate> function_template) {
  if (ok_) ok_ = exports_.SetFunction(name, function_template);
  return *this;
}

ModuleExports& ModuleExports::SetFunction(std::string_view name, v8::FunctionCallback callback) {
  if (!ok_) return *this;
  v8::Local<v8::Function> function;
  if (!v8::Function::New(isolate()->GetCurrentContext(), callback).ToLocal(&function)) {
    ok_ = false;
    return *this;
  }
  // A function made from a bare callback has an empty name until it is set here.
  function->SetName(gin::StringToSymbol(isolate(), name));
  ok_ = exports_.Set(name, function);
  return *this;
}

}  // namespace binding
