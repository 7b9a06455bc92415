#include "src/binding/receiver_class_cache.h"

#include "engine/gin/per_isolate_data.h"

namespace binding {

v8::Local<v8::FunctionTemplate> ReceiverClassCache::Get(v8::Isolate* isolate, const gin::WrapperInfo* info) {
  if (!class_template_.IsEmpty()) return class_template_.Get(isolate);
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  if (!data) return {};
  v8::Local<v8::FunctionTemplate> found = data->GetFunctionTemplate(info);
  // A class whose template is made later is looked up again on the next call.
  if (!found.IsEmpty()) class_template_.Set(isolate, found);
  return found;
}

}  // namespace binding
