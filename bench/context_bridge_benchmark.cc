// Cost of passing a value between two worlds of one isolate with the context bridge, against a structured-clone
// round trip of the same value with the runtime's serializer (the yardstick), side by side in one run. The value
// is an array of 1,000 small plain objects ({id, name, active}), made in the source world.
//   - BridgeCopy: context_bridge::CopyValueAcrossWorlds from the source world into the destination world;
//   - CloneRoundTrip: binding::SerializeValue in the source world, binding::DeserializeValue in the destination.
// Reports arrays per second (items_per_second); the ratio BridgeCopy / CloneRoundTrip is the figure.

#include <benchmark/benchmark.h>
#include <node.h>
#include <v8.h>

#include <memory>

#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/ipc/cloneable_message.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "node_embedding/entered_environment.h"
#include "node_embedding/node_process.h"
#include "src/binding/structured_clone.h"
#include "src/renderer/context_bridge/copy_value_across_worlds.h"

namespace {

constexpr char kMakeValue[] = R"(
  (() => {
    const records = [];
    for (let i = 0; i < 1000; ++i) records.push({id: i, name: 'r' + i, active: i % 3 === 0});
    return records;
  })()
)";

// Two worlds of a frame-less context set: live world contexts, as the bridge requires of its worlds.
class Environment {
 public:
  Environment() : worlds_(isolate(), nullptr) {
    isolate_data_ = std::make_unique<gin::PerIsolateData>(isolate());
    v8::HandleScope scope(isolate());
    v8::Local<v8::Context> source = worlds_.ContextForWorld(999);
    v8::Context::Scope source_scope(source);
    v8::Local<v8::Value> value = v8::Script::Compile(source, gin::StringToV8(isolate(), kMakeValue))
                                     .ToLocalChecked()
                                     ->Run(source)
                                     .ToLocalChecked();
    value_.Reset(isolate(), value);
    worlds_.ContextForWorld(0);
  }
  ~Environment() {
    value_.Reset();
    worlds_.ReleaseAll();
    isolate_data_->NotifyIsolateWillBeDisposed();
  }

  v8::Isolate* isolate() const { return environment_.isolate(); }
  v8::Local<v8::Context> source() { return worlds_.ExistingContext(999); }
  v8::Local<v8::Context> destination() { return worlds_.ExistingContext(0); }
  v8::Local<v8::Value> value() const { return value_.Get(isolate()); }

 private:
  node_embedding::EnteredEnvironment environment_{"bench"};
  std::unique_ptr<gin::PerIsolateData> isolate_data_;
  web::FrameScriptContexts worlds_;
  v8::Global<v8::Value> value_;
};

Environment* g_environment = nullptr;

void BM_BridgeCopy(benchmark::State& state) {
  v8::Isolate* isolate = g_environment->isolate();
  for (auto _ : state) {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> source = g_environment->source();
    v8::Local<v8::Context> destination = g_environment->destination();
    v8::Context::Scope destination_scope(destination);
    context_bridge::ContextBridgeObjectCache cache;
    v8::Local<v8::Value> copy;
    CHECK(context_bridge::CopyValueAcrossWorlds(source, destination, g_environment->value(), source->Global(), &cache,
                                                false, 0, context_bridge::ErrorTarget::kSource)
              .ToLocal(&copy));
    benchmark::DoNotOptimize(copy);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CloneRoundTrip(benchmark::State& state) {
  v8::Isolate* isolate = g_environment->isolate();
  for (auto _ : state) {
    v8::HandleScope scope(isolate);
    ipc::CloneableMessage message;
    {
      v8::Context::Scope source_scope(g_environment->source());
      CHECK(binding::SerializeValue(isolate, g_environment->value(), &message));
    }
    v8::Context::Scope destination_scope(g_environment->destination());
    benchmark::DoNotOptimize(binding::DeserializeValue(isolate, message));
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BridgeCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloneRoundTrip)->Unit(benchmark::kMicrosecond);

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
