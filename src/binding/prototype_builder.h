#pragma once

// Fills the prototype template of a class on the runtime's own base, member by member:
//
//   binding::PrototypeBuilder(isolate, class_template->PrototypeTemplate(), "BaseWindow")
//       .SetMethod("close", &BaseWindow::Close)
//       .SetProperty("title", &BaseWindow::GetTitle, &BaseWindow::SetTitle)
//       .Build();
//
// Methods of the class take the receiver as the object (see function_template.h); `type_name` names the
// class in the receiver error. Function templates made elsewhere may be given as they are.

#include <v8.h>

#include <utility>

#include "src/binding/function_template.h"

namespace binding {

class PrototypeBuilder {
 public:
  PrototypeBuilder(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype_template,
                   const char* type_name = nullptr);

  PrototypeBuilder& SetMethod(const char* name, v8::Local<v8::FunctionTemplate> function_template);
  template <typename Functor>
  requires(!std::is_convertible_v<Functor, v8::Local<v8::FunctionTemplate>>)
      PrototypeBuilder& SetMethod(const char* name, Functor&& functor) {
    return SetMethod(name, CreateMemberFunctionTemplate(isolate_, std::forward<Functor>(functor), type_name_));
  }

  // An accessor property; an empty setter makes it read-only.
  PrototypeBuilder& SetProperty(const char* name, v8::Local<v8::FunctionTemplate> getter,
                                v8::Local<v8::FunctionTemplate> setter = {});
  template <typename Getter>
  requires(!std::is_convertible_v<Getter, v8::Local<v8::FunctionTemplate>>)
      PrototypeBuilder& SetProperty(const char* name, Getter&& getter) {
    return SetProperty(name, CreateMemberFunctionTemplate(isolate_, std::forward<Getter>(getter), type_name_));
  }
  template <typename Getter, typename Setter>
  requires(!std::is_convertible_v<Getter, v8::Local<v8::FunctionTemplate>>)
      PrototypeBuilder& SetProperty(const char* name, Getter&& getter, Setter&& setter) {
    return SetProperty(name, CreateMemberFunctionTemplate(isolate_, std::forward<Getter>(getter), type_name_),
                       CreateMemberFunctionTemplate(isolate_, std::forward<Setter>(setter), type_name_));
  }

  // The filled template; the builder is empty afterwards.
  v8::Local<v8::ObjectTemplate> Build();

 private:
  v8::Local<v8::String> Name(const char* name);

  v8::Isolate* isolate_;
  v8::Local<v8::ObjectTemplate> template_;
  const char* type_name_;
};

}  // namespace binding
