// Cost of the binding layer's bound members against hand-written engine callbacks. Scripts call a native
// function taking a 32-bit integer and a string, 1000 times per iteration, in two forms:
//   - Module: a free function (no receiver);
//   - Method: a member of a class on the runtime's own wrappable base (the receiver is unwrapped first).
// Each is measured once bound through binding::CreateMemberFunctionTemplate and once as a plain
// v8::FunctionTemplate callback that makes the same argument checks and conversions by hand. The plain method
// comes twice: reading the receiver's field unchecked, and making the receiver checks a bound member makes
// (a live native object, an instance of the class). The plain forms convert the text the usual way (measure
// the UTF-8 form, then write it); the module function and the checked method come once more converting it as
// the binding layer does (binding::Converter<std::string>), so that those pairs compare the calls alone.
// Reports calls per second (items_per_second).

#include <benchmark/benchmark.h>
#include <node.h>
#include <uv.h>
#include <v8.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "engine/gin/errors.h"
#include "engine/gin/per_isolate_data.h"
#include "node_embedding/entered_environment.h"
#include "node_embedding/node_process.h"
#include "src/binding/call_arguments.h"
#include "src/binding/converter.h"
#include "src/binding/function_template.h"
#include "src/binding/prototype_builder.h"
#include "src/binding/script_wrapper_base.h"

namespace {

constexpr int kCallsPerIteration = 1000;

// What every variant does with its arguments, so that none can be optimised away.
int64_t g_sink = 0;
void Consume(int32_t number, const std::string& text) { g_sink += number + static_cast<int64_t>(text.size()); }

class Counter : public binding::ScriptWrapperBase {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  void Record(int32_t number, const std::string& text) { Consume(number, text); }
};

// The checks the binding layer makes, written out: an integral number in range and a string.
bool ReadArguments(const v8::FunctionCallbackInfo<v8::Value>& info, int32_t* number, std::string* text) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 2 || !info[0]->IsInt32() || !info[1]->IsString()) {
    gin::ThrowTypeError(isolate, "bad arguments");
    return false;
  }
  *number = info[0].As<v8::Int32>()->Value();
  v8::Local<v8::String> string = info[1].As<v8::String>();
  text->resize(string->Utf8Length(isolate));
  string->WriteUtf8(isolate, text->data(), static_cast<int>(text->size()), nullptr,
                    v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  return true;
}

void PlainModuleFunction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int32_t number;
  std::string text;
  if (ReadArguments(info, &number, &text)) Consume(number, text);
}

void PlainModuleFunctionWithBindingText(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::string text;
  if (info.Length() < 2 || !info[0]->IsInt32() ||
      !binding::Converter<std::string>::FromScript(isolate, info[1], &text)) {
    return gin::ThrowTypeError(isolate, "bad arguments");
  }
  Consume(info[0].As<v8::Int32>()->Value(), text);
}

void PlainMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> receiver = info.This();
  if (receiver->InternalFieldCount() != 1) return gin::ThrowError(info.GetIsolate(), "Illegal invocation");
  auto* counter = static_cast<Counter*>(receiver->GetAlignedPointerFromInternalField(0));
  int32_t number;
  std::string text;
  if (ReadArguments(info, &number, &text)) counter->Record(number, text);
}

// The class's template, for the checked plain method.
v8::Global<v8::FunctionTemplate>* g_counter_class = nullptr;

void PlainCheckedMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Object> receiver = info.This();
  if (receiver->InternalFieldCount() != 1 || receiver->GetInternalField(0)->IsUndefined() ||
      !receiver->GetAlignedPointerFromInternalField(0)) {
    return gin::ThrowError(isolate, "Object has been destroyed");
  }
  if (!g_counter_class->Get(isolate)->HasInstance(receiver)) return gin::ThrowError(isolate, "Illegal invocation");
  auto* counter = static_cast<Counter*>(receiver->GetAlignedPointerFromInternalField(0));
  int32_t number;
  std::string text;
  if (ReadArguments(info, &number, &text)) counter->Record(number, text);
}

// The same checks with the text converted as the binding layer does, so that the pair compares the calls alone.
void PlainCheckedMethodWithBindingText(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Object> receiver = info.This();
  if (receiver->InternalFieldCount() != 1 || receiver->GetInternalField(0)->IsUndefined() ||
      !receiver->GetAlignedPointerFromInternalField(0)) {
    return gin::ThrowError(isolate, "Object has been destroyed");
  }
  if (!g_counter_class->Get(isolate)->HasInstance(receiver)) return gin::ThrowError(isolate, "Illegal invocation");
  auto* counter = static_cast<Counter*>(receiver->GetAlignedPointerFromInternalField(0));
  std::string text;
  if (info.Length() < 2 || !info[0]->IsInt32() ||
      !binding::Converter<std::string>::FromScript(isolate, info[1], &text)) {
    return gin::ThrowTypeError(isolate, "bad arguments");
  }
  counter->Record(info[0].As<v8::Int32>()->Value(), text);
}

// One Node environment for the whole run, locked, entered and with its context entered.
class Environment {
 public:
  Environment() {
    isolate_data_ = std::make_unique<gin::PerIsolateData>(isolate());
    Install();
  }

  ~Environment() {
    g_counter_class = nullptr;
    counter_class_.Reset();
    isolate_data_->NotifyIsolateWillBeDisposed();
  }

  v8::Isolate* isolate() const { return environment_.isolate(); }
  v8::Local<v8::Context> context() const { return environment_.context(); }

  v8::Local<v8::Script> Compile(const std::string& source) {
    return v8::Script::Compile(context(), gin::StringToV8(isolate(), source)).ToLocalChecked();
  }

 private:
  void SetGlobal(const char* name, v8::Local<v8::Value> value) {
    CHECK(context()->Global()->Set(context(), gin::StringToV8(isolate(), name), value).FromMaybe(false));
  }

  void Install() {
    v8::Isolate* isolate = this->isolate();
    SetGlobal(
        "boundModule",
        binding::CreateMemberFunctionTemplate(isolate, &Consume, nullptr)->GetFunction(context()).ToLocalChecked());
    SetGlobal("plainModule",
              v8::FunctionTemplate::New(isolate, &PlainModuleFunction)->GetFunction(context()).ToLocalChecked());
    SetGlobal("plainModuleBindingText", v8::FunctionTemplate::New(isolate, &PlainModuleFunctionWithBindingText)
                                            ->GetFunction(context())
                                            .ToLocalChecked());

    // A class whose objects are made natively and bound to their wrappers, with both forms of the method.
    v8::Local<v8::FunctionTemplate> counter_class = v8::FunctionTemplate::New(isolate);
    counter_class->InstanceTemplate()->SetInternalFieldCount(binding::ScriptWrapperBase::kInternalFieldCount);
    binding::PrototypeBuilder(isolate, counter_class->PrototypeTemplate(), "Counter")
        .SetMethod("boundRecord", &Counter::Record)
        .SetMethod("plainRecord", v8::FunctionTemplate::New(isolate, &PlainMethod))
        .SetMethod("plainCheckedRecord", v8::FunctionTemplate::New(isolate, &PlainCheckedMethod))
        .SetMethod("plainCheckedRecordBindingText",
                   v8::FunctionTemplate::New(isolate, &PlainCheckedMethodWithBindingText))
        .Build();
    isolate_data_->SetFunctionTemplate(&Counter::kWrapperInfo, counter_class);
    counter_class_.Reset(isolate, counter_class);
    g_counter_class = &counter_class_;
    v8::Local<v8::Object> wrapper = counter_class->InstanceTemplate()->NewInstance(context()).ToLocalChecked();
    (new Counter)->AttachWrapper(isolate, wrapper);
    SetGlobal("counter", wrapper);
  }

  // Members go in reverse order: the per-isolate data outlives the environment and its isolate.
  std::unique_ptr<gin::PerIsolateData> isolate_data_;
  node_embedding::EnteredEnvironment environment_{"bench"};
  v8::Global<v8::FunctionTemplate> counter_class_;
};

Environment* g_environment = nullptr;

void RunCalls(benchmark::State& state, const std::string& call) {
  v8::HandleScope scope(g_environment->isolate());
  v8::Local<v8::Script> script =
      g_environment->Compile("for (let i = 0; i < " + std::to_string(kCallsPerIteration) + "; ++i) " + call + ";");
  for (auto _ : state) {
    v8::TryCatch try_catch(g_environment->isolate());
    CHECK(!script->Run(g_environment->context()).IsEmpty()) << "the benchmark script threw";
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCallsPerIteration);
}

void BM_ModuleFunction_Bound(benchmark::State& state) { RunCalls(state, "boundModule(i, 'label text')"); }
void BM_ModuleFunction_Plain(benchmark::State& state) { RunCalls(state, "plainModule(i, 'label text')"); }
void BM_ModuleFunction_PlainBindingText(benchmark::State& state) {
  RunCalls(state, "plainModuleBindingText(i, 'label text')");
}
void BM_Method_Bound(benchmark::State& state) { RunCalls(state, "counter.boundRecord(i, 'label text')"); }
void BM_Method_Plain(benchmark::State& state) { RunCalls(state, "counter.plainRecord(i, 'label text')"); }
void BM_Method_PlainChecked(benchmark::State& state) { RunCalls(state, "counter.plainCheckedRecord(i, 'label text')"); }
void BM_Method_PlainCheckedBindingText(benchmark::State& state) {
  RunCalls(state, "counter.plainCheckedRecordBindingText(i, 'label text')");
}
BENCHMARK(BM_ModuleFunction_Bound);
BENCHMARK(BM_ModuleFunction_Plain);
BENCHMARK(BM_ModuleFunction_PlainBindingText);
BENCHMARK(BM_Method_Bound);
BENCHMARK(BM_Method_Plain);
BENCHMARK(BM_Method_PlainChecked);
BENCHMARK(BM_Method_PlainCheckedBindingText);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  node_embedding::InitializeNodeProcess(argv[0]);
  {
    Environment environment;
    g_environment = &environment;
    benchmark::RunSpecifiedBenchmarks();
    g_environment = nullptr;
  }
  benchmark::Shutdown();
  node_embedding::ShutdownNodeProcess();
  return 0;
}
