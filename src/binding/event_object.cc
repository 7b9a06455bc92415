#include "src/binding/event_object.h"

#include <memory>

namespace binding {

gin::WrapperInfo EventObject::kWrapperInfo;

EventObject::EventObject() = default;
EventObject::~EventObject() = default;

// static
gin::Handle<EventObject> EventObject::Create(v8::Isolate* isolate) {
  return gin::CreateHandle(isolate, std::unique_ptr<EventObject>(new EventObject()));
}

gin::ObjectTemplateBuilder EventObject::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  // Both members take the event as their receiver; on anything else they throw the receiver error.
  return gin::ObjectTemplateBuilder(isolate, kTypeName)
      .SetMethod("preventDefault", &EventObject::PreventDefault)
      .SetProperty("defaultPrevented", &EventObject::IsDefaultPrevented);
}

const char* EventObject::GetTypeName() { return kTypeName; }

}  // namespace binding
