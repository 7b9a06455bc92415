#pragma once

// The event object handed to every listener of a native event. A listener calls preventDefault() to veto the
// default action; the native emitter reads the veto back once the listeners have run.

#include <v8.h>

#include "engine/gin/handle.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/gin/wrapper_info.h"

namespace binding {

class EventObject : public gin::Wrappable<EventObject> {
 public:
  static gin::WrapperInfo kWrapperInfo;
  static constexpr char kTypeName[] = "Event";

  // A new event with its wrapper; empty when no wrapper can be made (the event is then gone). The event
  // belongs to its wrapper and lives as long as the wrapper does.
  static gin::Handle<EventObject> Create(v8::Isolate* isolate);

  EventObject(const EventObject&) = delete;
  EventObject& operator=(const EventObject&) = delete;
  ~EventObject() override;

  void PreventDefault() { default_prevented_ = true; }
  bool IsDefaultPrevented() const { return default_prevented_; }

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  EventObject();

  bool default_prevented_ = false;
};

}  // namespace binding
