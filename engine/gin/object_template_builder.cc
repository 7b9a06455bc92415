/*
 * Collects values, methods and accessors on one V8 object template, then hands it over through
 * Build. The setters return the builder for chaining, and the typed overloads in the header turn
 * native callables into function templates before arriving here. Once built, the emptied handle
 * makes further changes fail a CHECK.
 */
#include "engine/gin/object_template_builder.h"

#include "engine/base/logging.h"
#include "engine/gin/wrapper_info.h"

namespace gin {

ObjectTemplateBuilder::ObjectTemplateBuilder(v8::Isolate* isolate, const char* type_name)
    : ObjectTemplateBuilder(isolate, type_name, v8::ObjectTemplate::New(isolate)) {}

// Only the `type_name` pointer is stored, and method bindings pass it on for their receiver
// errors, so the string must outlive the functions made from this template.
ObjectTemplateBuilder::ObjectTemplateBuilder(v8::Isolate* isolate, const char* type_name,
                                             v8::Local<v8::ObjectTemplate> object_template)
    : isolate_(isolate), type_name_(type_name), template_(object_template) {
  CHECK(!template_.IsEmpty());
}

ObjectTemplateBuilder::~ObjectTemplateBuilder() = default;

v8::Local<v8::String> ObjectTemplateBuilder::Name(std::string_view name) {
  v8::Local<v8::String> symbol = StringToSymbol(isolate_, name);
  CHECK(!symbol.IsEmpty());
  return symbol;
}

ObjectTemplateBuilder& ObjectTemplateBuilder::SetValueImpl(std::string_view name, v8::Local<v8::Value> value) {
  CHECK(!template_.IsEmpty()) << "the builder was already built";
  CHECK(!value.IsEmpty());
  // An object template accepts only primitives and other templates as values, not ordinary script
  // objects.
  template_->Set(Name(name), value);
  return *this;
}

ObjectTemplateBuilder& ObjectTemplateBuilder::SetMethod(std::string_view name,
                                                        v8::Local<v8::FunctionTemplate> function_template) {
  CHECK(!template_.IsEmpty()) << "the builder was already built";
  template_->Set(Name(name), function_template);
  return *this;
}

ObjectTemplateBuilder& ObjectTemplateBuilder::SetProperty(std::string_view name, v8::Local<v8::FunctionTemplate> getter,
                                                          v8::Local<v8::FunctionTemplate> setter) {
  CHECK(!template_.IsEmpty()) << "the builder was already built";
  // With an empty setter, assignment is ignored in sloppy mode and throws a TypeError in strict
  // mode.
  template_->SetAccessorProperty(Name(name), getter, setter);
  return *this;
}

v8::Local<v8::ObjectTemplate> ObjectTemplateBuilder::Build() {
  CHECK(!template_.IsEmpty()) << "the builder was already built";
  // The field count is fixed when an object is created, so it has to be set before the template
  // makes any instance.
  template_->SetInternalFieldCount(kNumberOfWrapperFields);
  v8::Local<v8::ObjectTemplate> result = template_;
  // Clears this builder's handle only; a copy of the builder made earlier still refers to the same
  // template.
  template_.Clear();
  return result;
}

}  // namespace gin
