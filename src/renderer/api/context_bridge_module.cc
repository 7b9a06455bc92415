/*
 * Copies script values from one JavaScript world of a frame into another and attaches the copies
 * there. Publishing starts from the calling context and picks its target by world id; the two
 * replacements start from the context that created the passed object and walk a key path in the
 * main world. In each case the receiving object is found first, then the receiving context is
 * entered, the value copied with a cache made for that call, and the copy attached. A failed check
 * or copy returns before anything is attached.
 */
#include "src/renderer/api/context_bridge_module.h"

#include "engine/base/feature_list.h"
#include "engine/renderer/web/frame.h"
#include "src/binding/error_raiser.h"
#include "src/binding/module_exports.h"
#include "src/renderer/context_bridge/bridge_errors.h"
#include "src/renderer/context_bridge/copy_value_across_worlds.h"
#include "src/renderer/context_bridge/exposure_feature.h"
#include "src/renderer/context_bridge/freeze_recursively.h"
#include "src/renderer/frame_of_object.h"
#include "src/renderer/world_ids.h"

namespace api {
namespace {

using context_bridge::ContextBridgeObjectCache;
using context_bridge::CopyValueAcrossWorlds;
using context_bridge::ErrorTarget;

// The byte length is passed explicitly, so a key containing a zero byte is not cut short there.
v8::Local<v8::String> Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

// The object that holds the last key of `key_path` in the main world: its global, then each earlier key's
// value in turn. Empty, with an Error thrown, when a key is not an own property holding an object.
v8::MaybeLocal<v8::Object> HolderOfLastKey(v8::Local<v8::Context> main_context,
                                           const std::vector<std::string>& key_path) {
  v8::Isolate* isolate = main_context->GetIsolate();
  v8::Local<v8::Object> holder = main_context->Global();
  // Writing the bound as index + 1 keeps an empty path from wrapping the unsigned size. For the
  // path a, b, c the loop reads a, then b, and returns b's object; a path of one key returns the
  // global itself.
  for (size_t index = 0; index + 1 < key_path.size(); ++index) {
    v8::Local<v8::String> key = Text(isolate, key_path[index]);
    bool own = false;
    // Ownership is tested before the read, so a value inherited from a prototype is not followed.
    // Either call can run page code, such as a getter, and what that throws stays pending for the
    // caller.
    if (!holder->HasOwnProperty(main_context, key).To(&own)) return {};
    v8::Local<v8::Value> next;
    if (own && !holder->Get(main_context, key).ToLocal(&next)) return {};
    if (!own || !next->IsObject()) {
      binding::ErrorRaiser(isolate).ThrowError(context_bridge::kKeyPathNotObjectMessage);
      return {};
    }
    holder = next.As<v8::Object>();
  }
  return holder;
}

// The main world's context of the frame that made `object`, and the object's own context. False, with an
// Error thrown, when the object belongs to no frame.
bool MainWorldOf(v8::Local<v8::Object> object, v8::Local<v8::Context>* own_context,
                 v8::Local<v8::Context>* main_context) {
  v8::Isolate* isolate = object->GetIsolate();
  web::Frame* frame = nullptr;
  if (object->GetCreationContext().ToLocal(own_context)) frame = renderer::FrameOfContext(*own_context);
  if (frame) *main_context = frame->script_contexts().ContextForWorld(renderer::kMainWorldId);
  // One test covers an object without a creation context, a context without a frame, and a frame
  // that gave no main-world context. The outputs are meant for use only after true.
  if (!frame || main_context->IsEmpty()) {
    binding::ErrorRaiser(isolate).ThrowError(context_bridge::kNoFrameMessage);
    return false;
  }
  return true;
}

}  // namespace

void PublishInWorld(v8::Isolate* isolate, int32_t world_id, const std::string& key, v8::Local<v8::Value> value) {
  binding::ErrorRaiser errors(isolate);
  if (world_id < 0) return errors.ThrowError(context_bridge::kNegativeWorldIdMessage);
  v8::Local<v8::Context> calling_context = isolate->GetCurrentContext();
  web::Frame* frame = renderer::FrameOfContext(calling_context);
  if (!frame) return errors.ThrowError(context_bridge::kNoFrameMessage);
  // The values come from the caller's own world, and only the runtime's world may hand them out: a page
  // world must not publish into another world of its frame.
  if (web::FrameScriptContexts::WorldIdOf(calling_context) != renderer::kIsolatedWorldId) {
    return errors.ThrowError(context_bridge::kPublishRefusedMessage);
  }
  // Looked up only once the caller has passed the world check, so a refused call does not touch
  // the target world.
  v8::Local<v8::Context> target_context = frame->script_contexts().ContextForWorld(world_id);
  if (target_context.IsEmpty()) return errors.ThrowError(context_bridge::kNoFrameMessage);
  v8::Local<v8::Object> target_global = target_context->Global();
  v8::Local<v8::String> name = Text(isolate, key);
  bool present = false;
  // Only the global's own properties count as taken; a name it merely inherits can still be
  // published and then shadows the inherited one.
  if (!target_global->HasOwnProperty(target_context, name).To(&present)) return;
  if (present) return errors.ThrowError(context_bridge::kKeyAlreadyPresentMessage);

  v8::Context::Scope target_scope(target_context);
  ContextBridgeObjectCache cache;
  v8::Local<v8::Value> passed;
  if (!CopyValueAcrossWorlds(calling_context, target_context, value, calling_context->Global(), &cache,
                             /*support_dynamic_properties=*/false, 0, ErrorTarget::kSource)
           .ToLocal(&passed)) {
    return;
  }
  // With the feature on, the copy skips freezing and becomes an ordinary writable, enumerable and
  // configurable property.
  if (base::FeatureList::IsEnabled(context_bridge::kWritablePublishingFeature)) {
    // A failure leaves its exception pending for the caller.
    target_global->CreateDataProperty(target_context, name, passed).FromMaybe(false);
    return;
  }
  // Primitives need no freezing, and typed arrays are left out because JavaScript refuses to
  // freeze one that has elements. Freezing comes before the definition, so when it fails the key
  // is not published at all.
  if (passed->IsObject() && !passed->IsTypedArray() &&
      !context_bridge::FreezeRecursively(passed.As<v8::Object>(), target_context)) {
    return;
  }
  // The attributes leave out DontEnum, so the key still shows up when the global's properties are
  // enumerated.
  target_global
      ->DefineOwnProperty(target_context, name, passed,
                          static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete))
      .FromMaybe(false);
}

void ReplaceMainWorldValue(const std::vector<std::string>& key_path, v8::Local<v8::Object> value,
                           bool support_dynamic_properties) {
  // Without this return the key_path.back() call below would read from an empty vector.
  if (key_path.empty()) return;
  v8::Isolate* isolate = value->GetIsolate();
  v8::Local<v8::Context> value_context;
  v8::Local<v8::Context> main_context;
  if (!MainWorldOf(value, &value_context, &main_context)) return;
  v8::Local<v8::Object> holder;
  // The path is resolved before the copy, so a wrong path fails without the value being copied.
  if (!HolderOfLastKey(main_context, key_path).ToLocal(&holder)) return;

  v8::Context::Scope main_scope(main_context);
  ContextBridgeObjectCache cache;
  v8::Local<v8::Value> passed;
  if (!CopyValueAcrossWorlds(value_context, main_context, value, value_context->Global(), &cache,
                             support_dynamic_properties, 1, ErrorTarget::kSource)
           .ToLocal(&passed)) {
    return;
  }
  // This is an ordinary assignment, unlike publishing: an existing value is overwritten, and a
  // setter found on the holder or its prototypes runs instead. An exception from it stays pending,
  // since only the success flag is dropped.
  holder->Set(main_context, Text(isolate, key_path.back()), passed).FromMaybe(false);
}

bool ReplaceMainWorldAccessor(const std::vector<std::string>& key_path, v8::Local<v8::Object> getter,
                              v8::Local<v8::Value> setter) {
  if (key_path.empty()) return false;
  v8::Isolate* isolate = getter->GetIsolate();
  v8::Local<v8::Context> getter_context;
  v8::Local<v8::Context> main_context;
  if (!MainWorldOf(getter, &getter_context, &main_context)) return false;
  v8::Local<v8::Object> holder;
  if (!HolderOfLastKey(main_context, key_path).ToLocal(&holder)) return false;

  v8::Context::Scope main_scope(main_context);
  // The getter and the setter are copied through this same cache, both out of the getter's
  // context.
  ContextBridgeObjectCache cache;
  v8::Local<v8::Value> passed_getter;
  if (!CopyValueAcrossWorlds(getter_context, main_context, getter, getter_context->Global(), &cache,
                             /*support_dynamic_properties=*/false, 1, ErrorTarget::kSource)
           .ToLocal(&passed_getter)) {
    return false;
  }
  // Stays undefined when the setter is not an object, which defines an accessor that can be read
  // but has no setter. Functions count as objects, so a real setter passes the test below.
  v8::Local<v8::Value> passed_setter = v8::Undefined(isolate);
  if (setter->IsObject() &&
      !CopyValueAcrossWorlds(getter_context, main_context, setter, getter_context->Global(), &cache,
                             /*support_dynamic_properties=*/false, 1, ErrorTarget::kSource)
           .ToLocal(&passed_setter)) {
    return false;
  }
  // Only get and set are specified. A new property therefore becomes non-enumerable and
  // non-configurable, while an existing configurable one keeps those two attributes.
  v8::PropertyDescriptor descriptor(passed_getter, passed_setter);
  // False covers both a definition that threw and one that the holder refused, for example because
  // the key is already non-configurable.
  return holder->DefineProperty(main_context, Text(isolate, key_path.back()), descriptor).FromMaybe(false);
}

bool IsMainWorldCaller() {
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::Local<v8::Context> current = isolate->GetCurrentContext();
  web::Frame* frame = current.IsEmpty() ? nullptr : renderer::FrameOfContext(current);
  // Without a frame this stays empty, and a non-empty current context does not equal it, so a
  // caller outside frames gets false.
  v8::Local<v8::Context> main_world =
      frame ? frame->script_contexts().ExistingContext(renderer::kMainWorldId) : v8::Local<v8::Context>();
  return current == main_world;
}

void InitializeContextBridgeModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                   v8::Local<v8::Context> context, void* /*priv*/) {
  // Binding the plain C++ functions leaves no state in the module; each call works out its
  // contexts afresh.
  binding::ModuleExports(exports, context)
      .SetMethod(kPublishIntoWorldExport, &PublishInWorld)
      .SetMethod(kOverrideMainWorldValueExport, &ReplaceMainWorldValue)
      .SetMethod(kOverrideMainWorldAccessorExport, &ReplaceMainWorldAccessor)
      .SetMethod(kIsCallerInTheMainWorldExport, &IsMainWorldCaller);
}

}  // namespace api
