#include "src/renderer/context_bridge/record_reader.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/gin/per_isolate_data.h"
#include "src/renderer/context_bridge/hidden_keys.h"

namespace context_bridge {
namespace {

// A literal is written for each count of keys up to this; an object with more is copied key by key.
constexpr int kMaxRecordKeys = 16;

// Runs in the bridge's own realm, whose built-in functions no world's script can reach. It takes the keys with
// the property-by-property copy's rules: stops before reading anything for a symbol key or too many keys;
// checks each key but the first (nothing has run since the listing) is still the object's own; skips a key
// whose read throws. Strict, so a getter it calls learns nothing of it from its caller or a stack trace's
// call sites.
std::string ReaderSource() {
  return R"(
    'use strict';
    const keys = Object.keys;
    const ownSymbols = Object.getOwnPropertySymbols;
    const hasOwn = Object.hasOwn;
    return function readRecord(object, build) {
      let names;
      try {
        if (ownSymbols(object).length !== 0) return undefined;
        names = keys(object);
      } catch (e) {
        return undefined;
      }
      if (names.length > )" +
         std::to_string(kMaxRecordKeys) + R"() return undefined;
      const kept = [];
      const values = [];
      for (let i = 0; i < names.length; ++i) {
        const name = names[i];
        let value;
        try {
          if (i !== 0 && !hasOwn(object, name)) continue;
          value = object[name];
        } catch (e) {
          continue;
        }
        const type = typeof value;
        if (type === 'object' ? value !== null : type === 'function' || (type === 'undefined' && value !== undefined)) {
          return [build(kept, values), names, i, value];
        }
        kept[kept.length] = name;
        values[values.length] = value;
      }
      return build(kept, values);
    };
  )";
}

// Runs in the destination world: one object literal per count of keys, whose computed keys are defined on the
// new object (no setter of Object.prototype runs, "__proto__" stays a key) with that world's Object.prototype.
std::string BuilderSource() {
  std::string source = "switch (names.length) {\n";
  for (int count = 0; count <= kMaxRecordKeys; ++count) {
    source += "  case " + std::to_string(count) + ": return {";
    for (int index = 0; index < count; ++index) {
      const std::string at = std::to_string(index);
      source += "[names[" + at + "]]: values[" + at + "], ";
    }
    source += "};\n";
  }
  return source + "}\n";
}

v8::MaybeLocal<v8::Function> CompileIn(v8::Local<v8::Context> context, const std::string& body,
                                       std::initializer_list<const char*> parameter_names) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::ScriptCompiler::Source source(
      v8::String::NewFromUtf8(isolate, body.data(), v8::NewStringType::kNormal, static_cast<int>(body.size()))
          .ToLocalChecked());
  std::vector<v8::Local<v8::String>> parameters;
  for (const char* name : parameter_names)
    parameters.push_back(v8::String::NewFromUtf8(isolate, name).ToLocalChecked());
  return v8::ScriptCompiler::CompileFunction(context, &source, parameters.size(), parameters.data());
}

// The bridge's realm and its reader, one per isolate, made on first use and released before the isolate goes.
class ReaderRealm final : private gin::PerIsolateData::DisposeObserver {
 public:
  static ReaderRealm* From(v8::Isolate* isolate) {
    Table& table = Realms();
    {
      std::lock_guard<std::mutex> hold(table.lock);
      if (auto found = table.realms.find(isolate); found != table.realms.end()) return found->second;
    }
    gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
    if (!data || data->disposing()) return nullptr;
    auto* realm = new ReaderRealm(isolate);
    data->AddDisposeObserver(realm);
    std::lock_guard<std::mutex> hold(table.lock);
    table.realms.emplace(isolate, realm);
    return realm;
  }

  // Empty when the reader could not be made.
  v8::Local<v8::Function> reader() const { return reader_.Get(isolate_); }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }

 private:
  struct Table {
    std::mutex lock;
    std::unordered_map<v8::Isolate*, ReaderRealm*> realms;
  };
  static Table& Realms() {
    static base::NoDestructor<Table> table;
    return *table;
  }

  explicit ReaderRealm(v8::Isolate* isolate) : isolate_(isolate) {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    context_.Reset(isolate, context);
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Function> factory;
    v8::Local<v8::Value> reader;
    if (CompileIn(context, ReaderSource(), {}).ToLocal(&factory) &&
        factory->Call(context, v8::Undefined(isolate), 0, nullptr).ToLocal(&reader) && reader->IsFunction()) {
      reader_.Reset(isolate, reader.As<v8::Function>());
    }
  }
  ~ReaderRealm() override {
    Table& table = Realms();
    std::lock_guard<std::mutex> hold(table.lock);
    table.realms.erase(isolate_);
  }

  // Gone before the isolate is: a later isolate at the same address must not find this realm.
  void OnIsolateWillBeDisposed() override {
    reader_.Reset();
    context_.Reset();
    delete this;
  }
  void OnIsolateDisposed() override { delete this; }

  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Function> reader_;
};

// While the reader runs it reaches the source world's objects as that world does, so a window of the source's
// origin is as open to it as to the world itself.
void TakeSecurityTokenOf(v8::Local<v8::Context> source, ContextBridgeObjectCache::RecordFunctions& functions) {
  if (functions.token_source == source) return;
  if (functions.token_source.IsEmpty()) functions.realm_token = functions.reader_realm->GetSecurityToken();
  functions.reader_realm->SetSecurityToken(source->GetSecurityToken());
  functions.token_source = source;
}

// The destination world's builder, kept on its global object and found once per operation.
v8::MaybeLocal<v8::Function> BuilderFor(v8::Local<v8::Context> destination, ContextBridgeObjectCache* cache) {
  ContextBridgeObjectCache::RecordFunctions& functions = cache->record_functions();
  if (functions.builder_context == destination) return functions.builder;
  v8::Isolate* isolate = destination->GetIsolate();
  v8::Context::Scope scope(destination);
  v8::Local<v8::Object> global = destination->Global();
  v8::Local<v8::Private> key = HiddenKey(isolate, kRecordBuilderKey);
  v8::Local<v8::Value> found;
  v8::Local<v8::Context> found_context;
  v8::Local<v8::Function> builder;
  // A builder counts only when it makes objects of this very context.
  if (global->GetPrivate(destination, key).ToLocal(&found) && found->IsFunction() &&
      found.As<v8::Function>()->GetCreationContext().ToLocal(&found_context) && found_context == destination) {
    builder = found.As<v8::Function>();
  } else {
    if (!CompileIn(destination, BuilderSource(), {"names", "values"}).ToLocal(&builder)) return {};
    // A global that takes no private value costs a compile per operation, nothing else.
    global->SetPrivate(destination, key, builder).FromMaybe(false);
  }
  functions.builder_context = destination;
  functions.builder = builder;
  return builder;
}

}  // namespace

bool CanReadAsRecord(v8::Local<v8::Object> source) {
  return source->InternalFieldCount() == 0 && !source->HasNamedLookupInterceptor() &&
         !source->HasIndexedLookupInterceptor();
}

RecordReadResult ReadRecord(v8::Local<v8::Context> source_context, v8::Local<v8::Context> destination_context,
                            v8::Local<v8::Context> error_context, v8::Local<v8::Object> source,
                            ContextBridgeObjectCache* cache, v8::TryCatch& catcher, RecordRead* read) {
  v8::Isolate* isolate = source_context->GetIsolate();
  ContextBridgeObjectCache::RecordFunctions& functions = cache->record_functions();
  if (functions.reader.IsEmpty()) {
    ReaderRealm* realm = ReaderRealm::From(isolate);
    if (!realm || realm->reader().IsEmpty()) return RecordReadResult::kNotRead;
    functions.reader_realm = realm->context();
    functions.reader = realm->reader();
  }
  v8::Local<v8::Function> builder;
  if (!BuilderFor(destination_context, cache).ToLocal(&builder)) {
    if (!catcher.CanContinue()) return RecordReadResult::kFailed;
    catcher.Reset();
    return RecordReadResult::kNotRead;
  }

  v8::Local<v8::Value> result;
  {
    TakeSecurityTokenOf(source_context, functions);
    v8::Local<v8::Value> arguments[] = {source, builder};
    if (!functions.reader->Call(source_context, v8::Undefined(isolate), 2, arguments).ToLocal(&result)) {
      if (!catcher.CanContinue()) return RecordReadResult::kFailed;
      // Only a stack that ran out makes the reader or the builder throw. Their errors belong to realms the
      // caller's world must not hold: the same error is made anew where this pass throws.
      v8::Local<v8::Value> message;
      v8::Local<v8::String> text;
      if (catcher.Exception()->IsObject() &&
          catcher.Exception()
              .As<v8::Object>()
              ->Get(functions.reader_realm, v8::String::NewFromUtf8Literal(isolate, "message"))
              .ToLocal(&message) &&
          message->IsString()) {
        text = message.As<v8::String>();
      } else {
        text = v8::String::NewFromUtf8Literal(isolate, "Maximum call stack size exceeded");
      }
      catcher.Reset();
      v8::Context::Scope scope(error_context);
      isolate->ThrowException(v8::Exception::RangeError(text));
      return RecordReadResult::kFailed;
    }
  }
  if (result->IsUndefined()) return RecordReadResult::kNotRead;
  if (!result->IsArray()) {
    read->copy = result.As<v8::Object>();
    return RecordReadResult::kCopied;
  }
  // Handed over: [copy so far, keys, index of the key read last, its value], all plain data of the reader.
  v8::Local<v8::Array> handover = result.As<v8::Array>();
  v8::Local<v8::Value> copy;
  v8::Local<v8::Value> keys;
  v8::Local<v8::Value> next_key;
  v8::Local<v8::Value> next_value;
  CHECK(handover->Get(source_context, 0).ToLocal(&copy) && copy->IsObject() &&
        handover->Get(source_context, 1).ToLocal(&keys) && keys->IsArray() &&
        handover->Get(source_context, 2).ToLocal(&next_key) && next_key->IsUint32() &&
        handover->Get(source_context, 3).ToLocal(&next_value))
      << "the record reader hands over what it read";
  read->copy = copy.As<v8::Object>();
  read->keys = keys.As<v8::Array>();
  read->next_key = next_key.As<v8::Uint32>()->Value();
  read->next_value = next_value;
  return RecordReadResult::kHandedOver;
}

}  // namespace context_bridge
