#include "src/renderer/context_bridge/copy_value_across_worlds.h"

#include <optional>
#include <vector>

#include "engine/ipc/cloneable_message.h"
#include "engine/renderer/web/file_object.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/message_port.h"
#include "engine/renderer/web/node_wrapper_table.h"
#include "src/binding/structured_clone.h"
#include "src/renderer/context_bridge/bridge_errors.h"
#include "src/renderer/context_bridge/hidden_keys.h"
#include "src/renderer/context_bridge/promise_forwarding.h"
#include "src/renderer/context_bridge/record_reader.h"

namespace context_bridge {
namespace {

// Up to this many properties of an object being copied are kept on the stack.
constexpr size_t kInlineProperties = 16;

// Records this deep or deeper are copied key by key: the reader, called at each level of a deep value, would
// use up the script stack that the copy's own recursion has left.
constexpr int kRecordDepthLimit = 64;

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text).ToLocalChecked();
}

v8::Local<v8::Context> TargetOf(ErrorTarget target, v8::Local<v8::Context> source, v8::Local<v8::Context> destination) {
  return target == ErrorTarget::kSource ? source : destination;
}

void ThrowTypeErrorIn(v8::Local<v8::Context> context, const char* message) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope scope(context);
  isolate->ThrowException(v8::Exception::TypeError(Text(isolate, message)));
}

void ThrowErrorIn(v8::Local<v8::Context> context, v8::Local<v8::String> message) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope scope(context);
  isolate->ThrowException(v8::Exception::Error(message));
}

// Strings, numbers, null, undefined, booleans, symbols and big integers: every value that is not an object.
bool IsPrimitive(v8::Local<v8::Value> value) { return !value->IsObject(); }

// An object of none of the kinds that are re-created otherwise or cloned, asked of an object that is no
// function, promise, error or array (those are told apart before).
bool IsPlainObject(v8::Local<v8::Object> object) {
  return !(object->IsDate() || object->IsArgumentsObject() || object->IsBigIntObject() || object->IsBooleanObject() ||
           object->IsNumberObject() || object->IsStringObject() || object->IsSymbolObject() || object->IsRegExp() ||
           object->IsMap() || object->IsSet() || object->IsMapIterator() || object->IsSetIterator() ||
           object->IsWeakMap() || object->IsWeakSet() || object->IsArrayBuffer() || object->IsArrayBufferView() ||
           object->IsSharedArrayBuffer() || object->IsProxy() || object->IsModuleNamespaceObject() ||
           object->IsWasmModuleObject() || object->IsWasmMemoryObject());
}

// The message of a thrown value when it is an object whose message property is a string, read in `context`;
// empty otherwise (a read that throws included).
v8::Local<v8::String> StringMessageOf(v8::Local<v8::Context> context, v8::Local<v8::Value> thrown) {
  if (!thrown->IsObject()) return {};
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> message;
  if (!thrown.As<v8::Object>()->Get(context, Text(isolate, "message")).ToLocal(&message)) return {};
  return message->IsString() ? message.As<v8::String>() : v8::Local<v8::String>();
}

// The engine's own text of a failure ("Uncaught TypeError: ..."), or empty when the catcher has no message.
v8::Local<v8::String> FormattedMessageOf(const v8::TryCatch& try_catch) {
  v8::Local<v8::Message> message = try_catch.Message();
  return message.IsEmpty() ? v8::Local<v8::String>() : message->Get();
}

v8::MaybeLocal<v8::Value> ProxyFunction(v8::Local<v8::Context> source_context,
                                        v8::Local<v8::Context> destination_context, v8::Local<v8::Function> function,
                                        v8::Local<v8::Value> parent_value, ContextBridgeObjectCache* cache,
                                        bool support_dynamic_properties);

v8::MaybeLocal<v8::Value> CopyArray(v8::Local<v8::Context> source_context, v8::Local<v8::Context> destination_context,
                                    v8::Local<v8::Array> source, ContextBridgeObjectCache* cache,
                                    bool support_dynamic_properties, int recursion_depth, ErrorTarget error_target) {
  v8::Isolate* isolate = source_context->GetIsolate();
  const uint32_t length = source->Length();
  // The element reads are the source world's: with it entered none of them switches contexts.
  v8::Context::Scope source_scope(source_context);
  std::vector<v8::Local<v8::Value>> elements;
  elements.reserve(length);
  for (uint32_t index = 0; index < length; ++index) {
    v8::Local<v8::Value> element;
    if (!source->Get(source_context, index).ToLocal(&element)) return {};
    v8::Local<v8::Value> passed;
    if (!CopyValueAcrossWorlds(source_context, destination_context, element, source, cache, support_dynamic_properties,
                               recursion_depth + 1, error_target)
             .ToLocal(&passed)) {
      return {};
    }
    elements.push_back(passed);
  }
  // Made at once from its elements, which become its own data properties: no setter the destination world put
  // on Array.prototype runs, and no element is stored one by one.
  v8::Local<v8::Array> copy;
  {
    v8::Context::Scope scope(destination_context);
    copy = v8::Array::New(isolate, elements.data(), elements.size());
  }
  // Only now: an array that contains itself fails by depth instead of arriving half made.
  cache->CacheProxiedObject(source, copy);
  return copy;
}

// The node's own wrapper in the destination world, when the destination is a world of the frame whose
// document holds the node; empty otherwise.
v8::Local<v8::Value> RewrapNode(v8::Local<v8::Context> destination_context, dom::Node* node) {
  web::FrameScriptContexts* contexts = web::FrameScriptContexts::FromContext(destination_context);
  if (!contexts || !contexts->frame() || &contexts->frame()->document() != &node->document()) return {};
  v8::Local<v8::Object> wrapper;
  if (!contexts->WrapperFor(web::FrameScriptContexts::WorldIdOf(destination_context), *node).ToLocal(&wrapper)) {
    return {};
  }
  return wrapper;
}

v8::MaybeLocal<v8::Value> StructuredClone(v8::Local<v8::Context> source_context,
                                          v8::Local<v8::Context> destination_context, v8::Local<v8::Value> value,
                                          ContextBridgeObjectCache* cache, ErrorTarget error_target) {
  v8::Isolate* isolate = source_context->GetIsolate();
  ipc::CloneableMessage message;
  {
    v8::Context::Scope scope(TargetOf(error_target, source_context, destination_context));
    if (!binding::SerializeValue(isolate, value, &message)) return {};
  }
  v8::Local<v8::Value> copy;
  {
    v8::Context::Scope scope(destination_context);
    copy = binding::DeserializeValue(isolate, message);
  }
  cache->CacheProxiedObject(value, copy);
  return copy;
}

// A port goes on in the destination world as a port of that world on the same pipe, with what waits in it
// (paused until that world starts it); the source world's object does nothing from then on, as after a
// transfer. Passed again into the same world, that old object gives the port it became there. A port that was
// closed or sent away is refused by the clone, as a port outside a transfer list is.
v8::MaybeLocal<v8::Value> MovePort(v8::Local<v8::Context> source_context, v8::Local<v8::Context> destination_context,
                                   v8::Local<v8::Object> object, web::MessagePort* port,
                                   ContextBridgeObjectCache* cache, ErrorTarget error_target) {
  v8::Isolate* isolate = source_context->GetIsolate();
  v8::Local<v8::Private> moved_key = HiddenKey(isolate, kMovedPortKey);
  if (!port->IsEntangled()) {
    v8::Local<v8::Value> moved;
    v8::Local<v8::Context> moved_context;
    if (object->GetPrivate(source_context, moved_key).ToLocal(&moved) && moved->IsObject() &&
        moved.As<v8::Object>()->GetCreationContext().ToLocal(&moved_context) && moved_context == destination_context) {
      return moved;
    }
    return StructuredClone(source_context, destination_context, object, cache, error_target);
  }
  v8::Local<v8::Object> moved;
  if (!web::MessagePort::Entangle(destination_context, port->Disentangle()).ToLocal(&moved)) {
    ThrowErrorIn(TargetOf(error_target, source_context, destination_context), Text(isolate, kPortDidNotMoveMessage));
    return {};
  }
  if (!object->SetPrivate(source_context, moved_key, moved).FromMaybe(false)) return {};
  cache->CacheProxiedObject(object, moved);
  return moved;
}

}  // namespace

bool IsLiveWorldContext(v8::Local<v8::Context> context) {
  return web::FrameScriptContexts::FromContext(context) != nullptr;
}

v8::MaybeLocal<v8::Value> CopyValueAcrossWorlds(v8::Local<v8::Context> source_context,
                                                v8::Local<v8::Context> destination_context, v8::Local<v8::Value> value,
                                                v8::Local<v8::Value> parent_value, ContextBridgeObjectCache* cache,
                                                bool support_dynamic_properties, int recursion_depth,
                                                ErrorTarget error_target) {
  if (recursion_depth >= kMaxRecursionDepth) {
    ThrowTypeErrorIn(TargetOf(error_target, source_context, destination_context), kNestingTooDeepMessage);
    return {};
  }
  if (IsPrimitive(value)) return value;
  if (v8::Local<v8::Value> cached = cache->Find(value); !cached.IsEmpty()) return cached;

  v8::Isolate* isolate = source_context->GetIsolate();
  if (value->IsFunction()) {
    return ProxyFunction(source_context, destination_context, value.As<v8::Function>(), parent_value, cache,
                         support_dynamic_properties);
  }
  if (value->IsPromise()) {
    v8::Local<v8::Promise> forwarded;
    if (!ForwardPromise(source_context, destination_context, value.As<v8::Promise>()).ToLocal(&forwarded)) return {};
    cache->CacheProxiedObject(value, forwarded);
    return forwarded;
  }
  if (value->IsNativeError()) {
    v8::Local<v8::String> message;
    {
      v8::Context::Scope scope(source_context);
      message = StringMessageOf(source_context, value);
      if (message.IsEmpty()) message = v8::Exception::CreateMessage(isolate, value)->Get();
    }
    v8::Context::Scope scope(destination_context);
    return v8::Exception::Error(message);
  }
  if (value->IsArray()) {
    return CopyArray(source_context, destination_context, value.As<v8::Array>(), cache, support_dynamic_properties,
                     recursion_depth, error_target);
  }
  // Engine objects carry internal fields; most values have none and need none of these lookups.
  if (value.As<v8::Object>()->InternalFieldCount() != 0) {
    if (dom::Node* node = web::NodeWrapperTable::NodeOf(value)) {
      if (v8::Local<v8::Value> wrapper = RewrapNode(destination_context, node); !wrapper.IsEmpty()) return wrapper;
      // A node of another document has no wrapper in this world: the clone refuses it.
      return StructuredClone(source_context, destination_context, value, cache, error_target);
    }
    if (web::MessagePort* port = web::MessagePort::FromValue(value)) {
      return MovePort(source_context, destination_context, value.As<v8::Object>(), port, cache, error_target);
    }
    if (v8::Local<v8::String> path = web::FilePathOf(value); !path.IsEmpty()) {
      v8::Local<v8::Object> file;
      if (!web::NewFileObject(destination_context, path).ToLocal(&file)) return {};
      return file;
    }
  }
  if (IsPlainObject(value.As<v8::Object>())) {
    v8::Local<v8::Object> copy;
    if (!CopyPlainObject(source_context, destination_context, value.As<v8::Object>(), cache, support_dynamic_properties,
                         recursion_depth + 1, error_target)
             .ToLocal(&copy)) {
      return {};
    }
    return copy;
  }
  return StructuredClone(source_context, destination_context, value, cache, error_target);
}

v8::MaybeLocal<v8::Object> CopyPlainObject(v8::Local<v8::Context> source_context,
                                           v8::Local<v8::Context> destination_context, v8::Local<v8::Object> source,
                                           ContextBridgeObjectCache* cache, bool support_dynamic_properties,
                                           int recursion_depth, ErrorTarget error_target) {
  v8::Isolate* isolate = source_context->GetIsolate();
  // The reads below are the source world's: with it entered none of them switches contexts.
  std::optional<v8::Context::Scope> source_scope;
  if (isolate->GetEnteredOrMicrotaskContext() != source_context || isolate->GetCurrentContext() != source_context) {
    source_scope.emplace(source_context);
  }
  // One catcher for the whole walk, since one per key costs more than the rest of a small object's copy: a read
  // that throws is skipped (the catcher is reset), every other failure is thrown on to the caller.
  v8::TryCatch catcher(isolate);
  auto fail = [&catcher]() -> v8::MaybeLocal<v8::Object> {
    if (catcher.HasCaught()) catcher.ReThrow();
    return {};
  };

  // The properties read so far that are not on the copy yet: the copy is made with all of them in one step,
  // once the object's last key is read or before the first value that is an object passes (which may lead
  // back to this object, so the copy must be in the cache by then). Small objects keep them on the stack.
  v8::Local<v8::Name> inline_names[kInlineProperties];
  v8::Local<v8::Value> inline_values[kInlineProperties];
  std::vector<v8::Local<v8::Name>> more_names;
  std::vector<v8::Local<v8::Value>> more_values;
  v8::Local<v8::Name>* pending_names = inline_names;
  v8::Local<v8::Value>* pending_values = inline_values;
  size_t pending = 0;
  v8::Local<v8::Object> copy;
  auto make_copy = [&]() {
    v8::Local<v8::Value> prototype = cache->ObjectPrototypeIn(destination_context);
    v8::Context::Scope scope(destination_context);
    // Made with its properties as data properties: no setter the destination world put on Object.prototype
    // runs, and a key named "__proto__" stays a key instead of changing the copy's prototype.
    copy = v8::Object::New(isolate, prototype, pending_names, pending_values, pending);
    cache->CacheProxiedObject(source, copy);
    pending = 0;
  };

  // Own enumerable keys in the object's order: indices, then strings, then symbols; numeric keys stay numbers.
  v8::Local<v8::Array> keys;
  // Where the walk starts, and the value of that key when it was read already.
  uint32_t first_key = 0;
  v8::Local<v8::Value> first_value;
  RecordRead read;
  const bool record = !support_dynamic_properties && recursion_depth < kRecordDepthLimit && CanReadAsRecord(source);
  switch (record
              ? ReadRecord(source_context, destination_context,
                           TargetOf(error_target, source_context, destination_context), source, cache, catcher, &read)
              : RecordReadResult::kNotRead) {
    case RecordReadResult::kCopied:
      cache->CacheProxiedObject(source, read.copy);
      return read.copy;
    case RecordReadResult::kFailed:
      return fail();
    case RecordReadResult::kHandedOver:
      copy = read.copy;
      cache->CacheProxiedObject(source, copy);
      keys = read.keys;
      first_key = read.next_key;
      first_value = read.next_value;
      break;
    case RecordReadResult::kNotRead:
      if (!source
               ->GetPropertyNames(source_context, v8::KeyCollectionMode::kOwnOnly, v8::PropertyFilter::ONLY_ENUMERABLE,
                                  v8::IndexFilter::kIncludeIndices, v8::KeyConversionMode::kKeepNumbers)
               .ToLocal(&keys)) {
        if (!catcher.CanContinue()) return fail();
        catcher.Reset();
        make_copy();
        return copy;
      }
      break;
  }
  const uint32_t key_count = keys->Length();
  if (key_count > kInlineProperties) {
    more_names.resize(key_count);
    more_values.resize(key_count);
    pending_names = more_names.data();
    pending_values = more_values.data();
  }
  // Accessors are defined on the copy as each key comes, so it is there from the start.
  if (support_dynamic_properties) make_copy();

  for (uint32_t index = first_key; index < key_count; ++index) {
    v8::Local<v8::Value> key;
    if (!keys->Get(source_context, index).ToLocal(&key)) return fail();
    // Numeric keys come as numbers; the property operations below take names.
    v8::Local<v8::Name> name;
    if (key->IsName()) {
      name = key.As<v8::Name>();
    } else {
      v8::Local<v8::String> key_text;
      if (!key->ToString(source_context).ToLocal(&key_text)) return fail();
      name = key_text;
    }

    if (support_dynamic_properties) {
      v8::Local<v8::Value> descriptor_value;
      if (!source->GetOwnPropertyDescriptor(source_context, name).ToLocal(&descriptor_value)) return fail();
      if (!descriptor_value->IsObject()) continue;
      v8::Local<v8::Object> descriptor = descriptor_value.As<v8::Object>();
      v8::Local<v8::Value> getter;
      v8::Local<v8::Value> setter;
      if (!descriptor->Get(source_context, Text(isolate, "get")).ToLocal(&getter) ||
          !descriptor->Get(source_context, Text(isolate, "set")).ToLocal(&setter)) {
        return fail();
      }
      const bool has_getter = getter->IsFunction();
      const bool has_setter = setter->IsFunction();
      if (has_getter || has_setter) {
        v8::TryCatch try_catch(isolate);
        v8::Local<v8::Value> passed_getter;
        v8::Local<v8::Value> passed_setter;
        bool passed = true;
        if (has_getter) {
          passed =
              CopyValueAcrossWorlds(source_context, destination_context, getter, source, cache, true, 1, error_target)
                  .ToLocal(&passed_getter);
        }
        if (passed && has_setter) {
          passed =
              CopyValueAcrossWorlds(source_context, destination_context, setter, source, cache, true, 1, error_target)
                  .ToLocal(&passed_setter);
        }
        if (!try_catch.CanContinue()) {
          try_catch.ReThrow();
          return {};
        }
        // A half that did not pass leaves the key out; the copy goes on.
        if (passed) {
          copy->SetAccessorProperty(name, has_getter ? passed_getter.As<v8::Function>() : v8::Local<v8::Function>(),
                                    has_setter ? passed_setter.As<v8::Function>() : v8::Local<v8::Function>());
        }
        continue;
      }
    }

    // Nothing ran since the keys were taken, so the first key is still the object's own; a getter read since
    // may have deleted any later one.
    v8::Local<v8::Value> property;
    bool own = index == 0;
    if (index == first_key && !first_value.IsEmpty()) {
      property = first_value;
    } else if ((!own && (!source->HasOwnProperty(source_context, name).To(&own) || !own)) ||
               !source->Get(source_context, name).ToLocal(&property)) {
      if (!catcher.CanContinue()) return fail();
      catcher.Reset();
      continue;
    }
    // The caller counted this object's level already: its properties lie one level below it.
    v8::Local<v8::Value> passed;
    if (IsPrimitive(property) && recursion_depth < kMaxRecursionDepth) {
      passed = property;
      if (copy.IsEmpty()) {
        pending_names[pending] = name;
        pending_values[pending] = passed;
        ++pending;
        continue;
      }
    } else {
      if (copy.IsEmpty()) make_copy();
      if (!CopyValueAcrossWorlds(source_context, destination_context, property, source, cache,
                                 support_dynamic_properties, recursion_depth, error_target)
               .ToLocal(&passed)) {
        return fail();
      }
    }
    // Defined, not assigned, for the same reasons as the properties the copy was made with.
    if (!copy->CreateDataProperty(destination_context, name, passed).FromMaybe(false)) return fail();
  }
  if (copy.IsEmpty()) make_copy();
  return copy;
}

namespace {

// Runs when destination-world code calls a proxy: the function is called in its own world with the stored
// receiver, its arguments and its result passed across.
void ForwardProxiedCall(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> calling_context = isolate->GetCurrentContext();
  if (!info.Data()->IsObject()) return;
  v8::Local<v8::Object> data = info.Data().As<v8::Object>();

  v8::Local<v8::Value> function_value;
  v8::Local<v8::Value> receiver;
  v8::Local<v8::Value> dynamic_value;
  for (auto [key, out] : {std::pair{kWrappedFunctionKey, &function_value}, std::pair{kWrappedReceiverKey, &receiver},
                          std::pair{kDynamicPropertiesKey, &dynamic_value}}) {
    v8::Local<v8::Private> private_key = HiddenKey(isolate, key);
    if (!data->HasPrivate(calling_context, private_key).FromMaybe(false)) return;
    if (!data->GetPrivate(calling_context, private_key).ToLocal(out)) return;
  }
  if (!function_value->IsFunction()) return;
  v8::Local<v8::Function> function = function_value.As<v8::Function>();
  const bool support_dynamic_properties = dynamic_value->IsTrue();

  v8::Local<v8::Context> function_context;
  if (!function->GetCreationContext().ToLocal(&function_context)) return;
  if (!IsLiveWorldContext(function_context)) {
    ThrowErrorIn(calling_context, Text(isolate, kFunctionWorldGoneMessage));
    return;
  }

  ContextBridgeObjectCache cache;
  std::vector<v8::Local<v8::Value>> arguments;
  arguments.reserve(static_cast<size_t>(info.Length()));
  for (int index = 0; index < info.Length(); ++index) {
    v8::Local<v8::Value> passed;
    if (!CopyValueAcrossWorlds(calling_context, function_context, info[index], calling_context->Global(), &cache,
                               support_dynamic_properties, 0, ErrorTarget::kSource)
             .ToLocal(&passed)) {
      return;
    }
    arguments.push_back(passed);
  }

  // The error to throw in the caller is made after each catcher has closed, or the catcher would take it.
  v8::Local<v8::String> failure;
  v8::Local<v8::Value> result;
  {
    v8::Context::Scope function_scope(function_context);
    v8::TryCatch try_catch(isolate);
    if (!function->Call(function_context, receiver, static_cast<int>(arguments.size()), arguments.data())
             .ToLocal(&result)) {
      if (!try_catch.CanContinue()) {
        try_catch.ReThrow();
        return;
      }
      failure = StringMessageOf(function_context, try_catch.Exception());
      if (failure.IsEmpty()) failure = Text(isolate, kCallThrewWithoutMessage);
    }
  }
  if (!failure.IsEmpty()) {
    ThrowErrorIn(calling_context, failure);
    return;
  }

  v8::Local<v8::Value> passed_result;
  {
    v8::TryCatch try_catch(isolate);
    if (!CopyValueAcrossWorlds(function_context, calling_context, result, function_context->Global(), &cache,
                               support_dynamic_properties, 0, ErrorTarget::kDestination)
             .ToLocal(&passed_result)) {
      if (!try_catch.CanContinue()) {
        try_catch.ReThrow();
        return;
      }
      failure = FormattedMessageOf(try_catch);
      if (failure.IsEmpty()) failure = Text(isolate, kResultDidNotPassMessage);
    }
  }
  if (!failure.IsEmpty()) {
    ThrowErrorIn(calling_context, failure);
    return;
  }
  info.GetReturnValue().Set(passed_result);
}

v8::MaybeLocal<v8::Value> ProxyFunction(v8::Local<v8::Context> source_context,
                                        v8::Local<v8::Context> destination_context, v8::Local<v8::Function> function,
                                        v8::Local<v8::Value> parent_value, ContextBridgeObjectCache* cache,
                                        bool support_dynamic_properties) {
  v8::Isolate* isolate = source_context->GetIsolate();
  // A proxy this bridge made for a function of the destination world goes home as that function.
  v8::Local<v8::Value> proxied;
  if (function->GetPrivate(source_context, HiddenKey(isolate, kProxiedFunctionKey)).ToLocal(&proxied) &&
      proxied->IsFunction()) {
    v8::Local<v8::Context> proxied_context;
    if (proxied.As<v8::Function>()->GetCreationContext().ToLocal(&proxied_context) &&
        proxied_context == destination_context) {
      return proxied;
    }
  }

  v8::Context::Scope scope(destination_context);
  v8::Local<v8::Object> data = v8::Object::New(isolate);
  if (!data->SetPrivate(destination_context, HiddenKey(isolate, kWrappedFunctionKey), function).FromMaybe(false) ||
      !data->SetPrivate(destination_context, HiddenKey(isolate, kWrappedReceiverKey), parent_value).FromMaybe(false) ||
      !data->SetPrivate(destination_context, HiddenKey(isolate, kDynamicPropertiesKey),
                        v8::Boolean::New(isolate, support_dynamic_properties))
           .FromMaybe(false)) {
    return {};
  }
  v8::Local<v8::Function> proxy;
  if (!v8::Function::New(destination_context, &ForwardProxiedCall, data, 0).ToLocal(&proxy)) return {};
  if (!proxy->SetPrivate(destination_context, HiddenKey(isolate, kProxiedFunctionKey), function).FromMaybe(false)) {
    return {};
  }
  cache->CacheProxiedObject(function, proxy);
  return proxy;
}

}  // namespace

}  // namespace context_bridge
