#include "src/binding/translated_callback.h"

#include <vector>

#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/gin/wrapper_info.h"
#include "src/binding/function_template.h"

namespace binding {

namespace {

// The key of the isolate's shared function template in the helper library's per-isolate data.
gin::WrapperInfo g_shared_template_key;

constexpr char kOneTimeKey[] = "oneTime";
constexpr char kCalledKey[] = "called";

}  // namespace

// Owns one translated function's callback. The external value that the function passes as its first leading
// argument points here; the record goes when the function has been collected, when a one-time function has
// run, or when the isolate goes away, whichever comes first.
class TranslatedCallbackRecord final : private gin::PerIsolateData::DisposeObserver {
 public:
  TranslatedCallbackRecord(v8::Isolate* isolate, TranslatedCallback callback) : callback_(std::move(callback)) {
    gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
    CHECK(data) << "the isolate has no gin::PerIsolateData";
    CHECK(!data->disposing()) << "a translated function made while its isolate is being torn down";
    handle_.Reset(isolate, v8::External::New(isolate, this));
    handle_.SetWeak(this, &OnWeakCallback, v8::WeakCallbackType::kParameter);
    data->AddDisposeObserver(this);
  }
  TranslatedCallbackRecord(const TranslatedCallbackRecord&) = delete;
  TranslatedCallbackRecord& operator=(const TranslatedCallbackRecord&) = delete;

  v8::Local<v8::External> GetHandle(v8::Isolate* isolate) const { return handle_.Get(isolate); }
  const TranslatedCallback& callback() const { return callback_; }

  // After the one call of a one-time function; the called marker keeps every later call away from the record.
  void Release() { delete this; }

 private:
  // The observer base unregisters itself when the record goes before the isolate does.
  ~TranslatedCallbackRecord() override {
    if (!handle_.IsEmpty()) {
      handle_.ClearWeak();
      handle_.Reset();
    }
  }

  // The first pass may only drop the handle; the callback, whose bound state may hold script handles of its
  // own, is released in the second.
  static void OnWeakCallback(const v8::WeakCallbackInfo<TranslatedCallbackRecord>& info) {
    info.GetParameter()->handle_.Reset();
    info.SetSecondPassCallback(&OnSecondWeakPass);
  }
  static void OnSecondWeakPass(const v8::WeakCallbackInfo<TranslatedCallbackRecord>& info) {
    delete info.GetParameter();
  }

  // A second weak pass may still be due, so the record itself stays until the isolate is gone; what it holds
  // is released now, while the isolate still works.
  void OnIsolateWillBeDisposed() override {
    if (!handle_.IsEmpty()) {
      handle_.ClearWeak();
      handle_.Reset();
    }
    callback_.Reset();
  }
  void OnIsolateDisposed() override { delete this; }

  TranslatedCallback callback_;
  v8::Global<v8::External> handle_;
};

void CallTranslatedCallback(v8::Local<v8::External> external, v8::Local<v8::Object> options, CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  bool one_time = options->HasOwnProperty(context, gin::StringToSymbol(isolate, kOneTimeKey)).FromMaybe(false);
  if (one_time) {
    v8::Local<v8::String> called = gin::StringToSymbol(isolate, kCalledKey);
    if (options->HasOwnProperty(context, called).FromMaybe(true)) {
      return args->ThrowErrorMessage(kOneTimeFunctionCalledTwiceMessage);
    }
    // A data property: a setter that a script put on Object.prototype must not see it.
    CHECK(options->CreateDataProperty(context, called, v8::True(isolate)).FromMaybe(false));
  }
  auto* record = static_cast<TranslatedCallbackRecord*>(external->Value());
  // A copy keeps the bound state alive while it runs, whatever the callback does.
  TranslatedCallback callback = record->callback();
  // The caller wrote neither the external value nor the options object: its own first argument is index 0.
  args->gin_arguments()->HideLeadingArguments(2);
  callback.Run(args);
  if (one_time) record->Release();
}

namespace {

// The translated function itself: calls the shared function with the record's external value and the
// options object in front of the caller's arguments, as a function made by Function.prototype.bind would.
// The three values live in the function's data, out of every script's reach: the script's own bind could
// be replaced by one that keeps the shared function and the external, and calls them after the record has
// gone.
void CallSharedFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> bound = info.Data().As<v8::Array>();
  std::vector<v8::Local<v8::Value>> arguments(2 + info.Length());
  v8::Local<v8::Value> shared_function;
  if (!bound->Get(context, 0).ToLocal(&shared_function) || !bound->Get(context, 1).ToLocal(&arguments[0]) ||
      !bound->Get(context, 2).ToLocal(&arguments[1])) {
    return;
  }
  for (int i = 0; i < info.Length(); ++i) arguments[2 + i] = info[i];
  v8::Local<v8::Value> result;
  if (shared_function.As<v8::Function>()
          ->Call(context, shared_function, static_cast<int>(arguments.size()), arguments.data())
          .ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

}  // namespace

v8::Local<v8::Function> CreateFunctionFromCallback(v8::Isolate* isolate, TranslatedCallback callback, bool one_time) {
  CHECK(!callback.is_null());
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data) << "the isolate has no gin::PerIsolateData";

  v8::Local<v8::FunctionTemplate> shared_template = data->GetFunctionTemplate(&g_shared_template_key);
  if (shared_template.IsEmpty()) {
    shared_template = binding::CreateFunctionTemplate(isolate, base::BindRepeating(&CallTranslatedCallback));
    data->SetFunctionTemplate(&g_shared_template_key, shared_template);
  }
  v8::Local<v8::Function> shared_function = shared_template->GetFunction(context).ToLocalChecked();

  auto* record = new TranslatedCallbackRecord(isolate, std::move(callback));
  v8::Local<v8::Object> options = v8::Object::New(isolate);
  if (one_time) {
    CHECK(options->CreateDataProperty(context, gin::StringToSymbol(isolate, kOneTimeKey), v8::True(isolate))
              .FromMaybe(false));
  }

  v8::Local<v8::Value> bound_values[] = {shared_function, record->GetHandle(isolate), options};
  v8::Local<v8::Array> bound = v8::Array::New(isolate, bound_values, 3);
  v8::Local<v8::Function> translated =
      v8::Function::New(context, &CallSharedFunction, bound, 0, v8::ConstructorBehavior::kThrow).ToLocalChecked();
  return scope.Escape(translated);
}

}  // namespace binding
