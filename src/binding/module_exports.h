#pragma once

// Fills the exports object of a built-in module. Every module initialiser builds its exports with it:
//
//   void InitializeFeaturesModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
//                                 v8::Local<v8::Context> context, void* priv) {
//     binding::ModuleExports(exports, context)
//         .SetMethod("isPdfViewerEnabled", &IsPdfViewerEnabled)
//         .Set("pageSize", 4096);
//   }
//
// It keeps a handle scope open and the module's context entered for as long as it lives, so that every export
// is made in that context. Each export becomes an own data property, in the order of the calls. The first
// export that cannot be made or set ends the filling: its exception (if any) stays pending, so that the script
// that asked for the module sees it, and no later export is made.

#include <v8.h>

#include <string_view>
#include <utility>

#include "src/binding/converter.h"
#include "src/binding/dictionary.h"
#include "src/binding/translated_callback.h"

namespace binding {

class ModuleExports {
 public:
  ModuleExports(v8::Local<v8::Object> exports, v8::Local<v8::Context> context);
  ModuleExports(const ModuleExports&) = delete;
  ModuleExports& operator=(const ModuleExports&) = delete;

  v8::Isolate* isolate() const { return exports_.isolate(); }

  // `value`, converted with binding::Converter<T>.
  template <typename T>
  ModuleExports& Set(std::string_view name, const T& value) {
    if (ok_) ok_ = exports_.Set(name, value);
    return *this;
  }

  // A function bound to `functor`: a member of the runtime's own family (see CreateMemberFunctionTemplate).
  template <typename Functor>
  ModuleExports& SetMethod(std::string_view name, Functor&& functor) {
    if (ok_) ok_ = exports_.SetMethod(name, std::forward<Functor>(functor));
    return *this;
  }

  // A function that accepts one call (see translated_callback.h).
  ModuleExports& SetOneTimeMethod(std::string_view name, TranslatedCallback callback);

  // The function of `function_template`, such as a class's constructor.
  ModuleExports& SetFunction(std::string_view name, v8::Local<v8::FunctionTemplate> function_template);

  // A plain engine function named `name`: no argument conversion and no microtask guard. Only for modules that
  // work on the engine's call records themselves.
  ModuleExports& SetFunction(std::string_view name, v8::FunctionCallback callback);

 private:
  v8::HandleScope handle_scope_;
  v8::Context::Scope context_scope_;
  Dictionary exports_;
  bool ok_ = true;
};

}  // namespace binding
