#pragma once

// Fills the object template of a wrapped class, member by member, in the order given.
//
//   gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override {
//     return gin::ObjectTemplateBuilder(isolate, GetTypeName())
//         .SetMethod("preventDefault", &Event::PreventDefault)
//         .SetProperty("defaultPrevented", &Event::IsDefaultPrevented);
//   }
//
// A method of the class becomes a member whose receiver is the object (see function_template.h); functions,
// lambdas and repeating callbacks become members that ignore the receiver. Function templates made elsewhere
// may be given as they are. A property with only a getter is read-only.

#include <v8.h>

#include <string_view>

#include "engine/gin/converter.h"
#include "engine/gin/function_template.h"

namespace gin {

class ObjectTemplateBuilder {
 public:
  // Fills a new object template.
  explicit ObjectTemplateBuilder(v8::Isolate* isolate, const char* type_name = nullptr);
  // Fills `object_template`, for example the instance template of a class's function template.
  ObjectTemplateBuilder(v8::Isolate* isolate, const char* type_name, v8::Local<v8::ObjectTemplate> object_template);
  ObjectTemplateBuilder(const ObjectTemplateBuilder&) = default;
  ~ObjectTemplateBuilder();

  // A plain value (a primitive: number, string, boolean...). Taken by value so that literals decay.
  template <typename T>
  ObjectTemplateBuilder& SetValue(std::string_view name, T value) {
    return SetValueImpl(name, ConvertToV8(isolate_, value));
  }

  template <typename Functor>
  ObjectTemplateBuilder& SetMethod(std::string_view name, Functor&& callback) {
    return SetMethod(name, CreateMemberFunctionTemplate(isolate_, std::forward<Functor>(callback), type_name_));
  }
  ObjectTemplateBuilder& SetMethod(std::string_view name, v8::Local<v8::FunctionTemplate> function_template);

  template <typename Getter>
  ObjectTemplateBuilder& SetProperty(std::string_view name, Getter&& getter) {
    return SetProperty(name, CreateMemberFunctionTemplate(isolate_, std::forward<Getter>(getter), type_name_),
                       v8::Local<v8::FunctionTemplate>());
  }
  template <typename Getter, typename Setter>
  ObjectTemplateBuilder& SetProperty(std::string_view name, Getter&& getter, Setter&& setter) {
    return SetProperty(name, CreateMemberFunctionTemplate(isolate_, std::forward<Getter>(getter), type_name_),
                       CreateMemberFunctionTemplate(isolate_, std::forward<Setter>(setter), type_name_));
  }
  // An empty setter makes the property read-only.
  ObjectTemplateBuilder& SetProperty(std::string_view name, v8::Local<v8::FunctionTemplate> getter,
                                     v8::Local<v8::FunctionTemplate> setter);

  // The finished template, with room for a wrapper's internal fields. The builder is empty afterwards.
  v8::Local<v8::ObjectTemplate> Build();

  v8::Isolate* isolate() const { return isolate_; }
  const char* type_name() const { return type_name_; }

 private:
  ObjectTemplateBuilder& SetValueImpl(std::string_view name, v8::Local<v8::Value> value);
  v8::Local<v8::String> Name(std::string_view name);

  v8::Isolate* isolate_;
  const char* type_name_;
  v8::Local<v8::ObjectTemplate> template_;
};

}  // namespace gin
