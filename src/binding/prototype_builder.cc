/*
 * Adds methods and accessors to a prototype template, then gives the template up. Each setter gets
 * its key from Name, which also checks that the builder still holds a template, and returns the
 * builder so that calls can be chained.
 */
#include "src/binding/prototype_builder.h"

#include "engine/base/logging.h"
#include "engine/gin/converter.h"

namespace binding {

PrototypeBuilder::PrototypeBuilder(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype_template,
                                   const char* type_name)
    : isolate_(isolate), template_(prototype_template), type_name_(type_name) {
  CHECK(!template_.IsEmpty());
}

v8::Local<v8::String> PrototypeBuilder::Name(const char* name) {
  CHECK(!template_.IsEmpty()) << "the builder was already built";
  v8::Local<v8::String> symbol = gin::StringToSymbol(isolate_, name);
  CHECK(!symbol.IsEmpty());
  return symbol;
}

PrototypeBuilder& PrototypeBuilder::SetMethod(const char* name, v8::Local<v8::FunctionTemplate> function_template) {
  v8::Local<v8::String> key = Name(name);
  template_->Set(key, function_template);
  return *this;
}

PrototypeBuilder& PrototypeBuilder::SetProperty(const char* name, v8::Local<v8::FunctionTemplate> getter,
                                                v8::Local<v8::FunctionTemplate> setter) {
  v8::Local<v8::String> key = Name(name);
  template_->SetAccessorProperty(key, getter, setter);
  return *this;
}

v8::Local<v8::ObjectTemplate> PrototypeBuilder::Build() {
  CHECK(!template_.IsEmpty()) << "the builder was already built";
  v8::Local<v8::ObjectTemplate> result = template_;
  // Clearing drops only the builder's handle; `result` still refers to the template. The empty
  // member is what makes a later SetMethod, SetProperty or Build stop at its CHECK.
  template_.Clear();
  return result;
}

}  // namespace binding
