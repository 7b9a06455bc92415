/*
 * Finds the frame behind a script object or context; the object lookup resolves the creation
 * context, then defers to the context lookup, and either may give null.
 */
#include "src/renderer/frame_of_object.h"

#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"

namespace renderer {

web::Frame* FrameOfObject(v8::Local<v8::Object> object) {
  v8::Local<v8::Context> context;
  if (!object->GetCreationContext().ToLocal(&context)) return nullptr;
  return FrameOfContext(context);
}

web::Frame* FrameOfContext(v8::Local<v8::Context> context) {
  web::FrameScriptContexts* contexts = web::FrameScriptContexts::FromContext(context);
  return contexts ? contexts->frame() : nullptr;
}

}  // namespace renderer
