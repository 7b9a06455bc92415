#include "src/binding/receiver_class_cache.h"

#include "engine/gin/per_isolate_data.h"

namespace binding {

v8::Local<v8::FunctionTemplate> ReceiverClassCache::Find(v8::Isolate* isolate, const gin::WrapperInfo* info) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  if (!data) return {};
  v8::Local<v8::FunctionTemplate> found = data->GetFunctionTemplate(info);
  // A class whose template is made later is looked up again on the next call.
  if (!found.IsEmpty()) class_template_.Reset(isolate, found);
  return found;
}

}  // namespace binding
