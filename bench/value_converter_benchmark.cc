// Cost of the generic-value converters against the script engine's own JSON round trip, on one value of about
// 340 KB of JSON: 2,000 records of seven fields, nested three levels deep.
//   - ScriptToValue: binding::Converter<base::Value>::FromScript of the value;
//   - ValueToScript: binding::Converter<base::Value>::ToScript of the converted value;
//   - RoundTrip: both, one after the other;
//   - JsonRoundTrip: JSON.parse(JSON.stringify(value)) in script, the yardstick.
// Reports values per second (items_per_second); compare RoundTrip with JsonRoundTrip.

#include <benchmark/benchmark.h>
#include <node.h>
#include <v8.h>

#include <memory>
#include <string>

#include "engine/base/logging.h"
#include "engine/base/values/values.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "node_embedding/entered_environment.h"
#include "node_embedding/node_process.h"
#include "src/binding/value_converter.h"

namespace {

// Every measurement works on one array, built here once, held by the environment and published to
// scripts as the global `value`. Fields mix numbers, strings and booleans, so conversion meets
// several kinds: record 100 gets active false (100 % 3 is 1), score 125.5, tag 'g2', position {x:
// 100, y: 220, label: 3} and since 2022.
constexpr char kMakeValue[] = R"(
  (() => {
    const records = [];
    for (let i = 0; i < 2000; ++i) {
      records.push({
        id: i,
        name: 'r' + i,
        active: i % 3 === 0,
        score: i * 1.25 + 0.5,
        tags: ['a', 'g' + (i % 7)],
        position: { x: i % 640, y: (i * 7) % 480, label: i % 97 },
        owner: { account: { name: 'u' + (i % 50), mail: 'u' + (i % 50) + '@ex.io' }, since: 2000 + (i % 26) },
      });
    }
    return records;
  })()
)";

class Environment {
 public:
  // Opens no handle scope of its own, so the handles made here rely on one already being open. The
  // per-isolate data is created in the body because `environment_`, which supplies the isolate, is
  // initialized after `isolate_data_`.
  Environment() {
    isolate_data_ = std::make_unique<gin::PerIsolateData>(isolate());
    v8::Local<v8::Value> value = Run(kMakeValue);
    value_.Reset(isolate(), value);
    // Must come before the next line, whose script finds the array by this global name, as the
    // JSON benchmark does later.
    CHECK(context()->Global()->Set(context(), gin::StringToV8(isolate(), "value"), value).FromMaybe(false));
    // `length` counts UTF-16 units, which equals bytes here because the generated text is all
    // ASCII.
    json_size_ = static_cast<size_t>(Run("JSON.stringify(value).length").As<v8::Number>()->Value());
  }
  // Runs while `environment_` still exists, so the persistent handle is dropped and the notice is
  // given before the isolate goes.
  ~Environment() {
    value_.Reset();
    isolate_data_->NotifyIsolateWillBeDisposed();
  }

  v8::Isolate* isolate() const { return environment_.isolate(); }
  v8::Local<v8::Context> context() const { return environment_.context(); }
  v8::Local<v8::Value> value() const { return value_.Get(isolate()); }
  size_t json_size() const { return json_size_; }

  v8::Local<v8::Script> Compile(const std::string& source) {
    return v8::Script::Compile(context(), gin::StringToV8(isolate(), source)).ToLocalChecked();
  }
  v8::Local<v8::Value> Run(const std::string& source) { return Compile(source)->Run(context()).ToLocalChecked(); }

 private:
  // Declared ahead of `environment_` so that it is destroyed after it; swapping the two would free
  // this data first.
  std::unique_ptr<gin::PerIsolateData> isolate_data_;
  node_embedding::EnteredEnvironment environment_{"bench"};
  v8::Global<v8::Value> value_;
  size_t json_size_ = 0;
};

Environment* g_environment = nullptr;

// The native value is created and destroyed inside the loop, so its teardown is timed along with
// the conversion.
void BM_ScriptToValue(benchmark::State& state) {
  v8::Isolate* isolate = g_environment->isolate();
  for (auto _ : state) {
    v8::HandleScope scope(isolate);
    base::Value value;
    CHECK(binding::ConvertFromScript(isolate, g_environment->value(), &value));
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["json_bytes"] = static_cast<double>(g_environment->json_size());
}

void BM_ValueToScript(benchmark::State& state) {
  v8::Isolate* isolate = g_environment->isolate();
  // Converted once, outside the timed loop, so that only the way back to script is measured.
  base::Value value;
  {
    v8::HandleScope scope(isolate);
    CHECK(binding::ConvertFromScript(isolate, g_environment->value(), &value));
  }
  for (auto _ : state) {
    v8::HandleScope scope(isolate);
    benchmark::DoNotOptimize(binding::ConvertToScript(isolate, value));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RoundTrip(benchmark::State& state) {
  v8::Isolate* isolate = g_environment->isolate();
  for (auto _ : state) {
    v8::HandleScope scope(isolate);
    base::Value value;
    CHECK(binding::ConvertFromScript(isolate, g_environment->value(), &value));
    benchmark::DoNotOptimize(binding::ConvertToScript(isolate, value));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_JsonRoundTrip(benchmark::State& state) {
  v8::Isolate* isolate = g_environment->isolate();
  // Keeps the compiled script's handle alive across iterations, while the inner scope releases
  // each parsed copy. Compilation stays untimed.
  v8::HandleScope outer(isolate);
  v8::Local<v8::Script> script = g_environment->Compile("JSON.parse(JSON.stringify(value))");
  for (auto _ : state) {
    v8::HandleScope scope(isolate);
    benchmark::DoNotOptimize(script->Run(g_environment->context()).ToLocalChecked());
  }
  state.SetItemsProcessed(state.iterations());
}

// The unit affects only the time columns. An item is a whole array, not a record, so 5 ms per
// iteration would read as 200 items per second.
BENCHMARK(BM_ScriptToValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueToScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  node_embedding::InitializeNodeProcess(argv[0]);
  {
    // The block destroys the environment before the Node process is shut down below.
    Environment environment;
    g_environment = &environment;
    benchmark::RunSpecifiedBenchmarks();
    g_environment = nullptr;
  }
  benchmark::Shutdown();
  node_embedding::ShutdownNodeProcess();
  return 0;
}
