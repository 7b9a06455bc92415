// A photo's way through the native image module from a script: a 4000 x 3000 JPEG decoded, resized to
// 800 x 600 at the best level and encoded as PNG, beside the same three steps called from C++ on the
// toolkit's codecs and resampler (libjpeg-turbo, pixman, libpng). The ratio of the two times is the cost of
// the script side; the work itself is the libraries'.

#include <benchmark/benchmark.h>
#include <node.h>
#include <node_buffer.h>
#include <v8.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/ui/gfx/bitmap_resize.h"
#include "engine/ui/gfx/jpeg_codec.h"
#include "engine/ui/gfx/png_codec.h"
#include "node_embedding/entered_environment.h"
#include "node_embedding/node_process.h"
#include "src/common/api/native_image_module.h"

namespace {

// A smooth photo-like picture: gradients with some texture, so that neither codec meets a trivial image.
const std::vector<uint8_t>& Photo() {
  static const std::vector<uint8_t>* const jpeg = [] {
    gfx::Bitmap bitmap = *gfx::Bitmap::Allocate(4000, 3000, gfx::ColorType::kBgra8888, gfx::AlphaType::kOpaque);
    for (uint32_t y = 0; y < 3000; ++y) {
      uint8_t* row = bitmap.pixels().data() + static_cast<size_t>(y) * bitmap.row_bytes();
      for (uint32_t x = 0; x < 4000; ++x) {
        row[x * 4] = static_cast<uint8_t>(x * 255 / 4000);
        row[x * 4 + 1] = static_cast<uint8_t>(y * 255 / 3000);
        row[x * 4 + 2] = static_cast<uint8_t>((x ^ y) & 0xFF);
        row[x * 4 + 3] = 255;
      }
    }
    return new std::vector<uint8_t>(*gfx::JpegCodec::Encode(bitmap, 90));
  }();
  return *jpeg;
}

void BM_Native(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = Photo();
  size_t png_size = 0;
  for (auto _ : state) {
    std::optional<gfx::Bitmap> decoded = gfx::JpegCodec::Decode(jpeg.data(), jpeg.size());
    std::optional<gfx::Bitmap> resized = gfx::ResizeBitmap(*decoded, 800, 600, gfx::ResizeQuality::kBest);
    std::optional<std::vector<uint8_t>> png = gfx::PngCodec::Encode(*resized);
    png_size = png->size();
    benchmark::DoNotOptimize(png_size);
  }
  state.counters["png_bytes"] = static_cast<double>(png_size);
}

class ScriptEnvironment {
 public:
  ScriptEnvironment() : isolate_data_(std::make_unique<gin::PerIsolateData>(environment_.isolate())) {
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    api::InitializeNativeImageModule(exports, v8::Undefined(isolate()), context(), nullptr);
    const std::vector<uint8_t>& jpeg = Photo();
    v8::Local<v8::Object> photo =
        node::Buffer::Copy(isolate(), reinterpret_cast<const char*>(jpeg.data()), jpeg.size()).ToLocalChecked();
    v8::Local<v8::Object> global = context()->Global();
    CHECK(global->Set(context(), gin::StringToV8(isolate(), "exports"), exports).FromMaybe(false));
    CHECK(global->Set(context(), gin::StringToV8(isolate(), "photo"), photo).FromMaybe(false));
  }
  ~ScriptEnvironment() { isolate_data_->NotifyIsolateWillBeDisposed(); }

  v8::Isolate* isolate() const { return environment_.isolate(); }
  v8::Local<v8::Context> context() const { return environment_.context(); }

 private:
  node_embedding::EnteredEnvironment environment_{"bench"};
  std::unique_ptr<gin::PerIsolateData> isolate_data_;
};

ScriptEnvironment* g_environment = nullptr;

void BM_Script(benchmark::State& state) {
  v8::Isolate* isolate = g_environment->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Script> script =
      v8::Script::Compile(g_environment->context(),
                          gin::StringToV8(isolate,
                                          "exports.nativeImage.createFromBuffer(photo)"
                                          "  .resize({width: 800, height: 600, quality: 'best'}).toPNG().length"))
          .ToLocalChecked();
  double png_size = 0;
  for (auto _ : state) {
    v8::HandleScope iteration_scope(isolate);
    v8::Local<v8::Value> result;
    CHECK(script->Run(g_environment->context()).ToLocal(&result)) << "the benchmark script threw";
    png_size = result.As<v8::Number>()->Value();
    // Each round leaves two image objects behind; collecting them is not part of the measured work.
    state.PauseTiming();
    isolate->LowMemoryNotification();
    state.ResumeTiming();
  }
  state.counters["png_bytes"] = png_size;
}

BENCHMARK(BM_Native)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Script)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  node_embedding::InitializeNodeProcess(argv[0]);
  {
    ScriptEnvironment environment;
    g_environment = &environment;
    benchmark::RunSpecifiedBenchmarks();
    g_environment = nullptr;
  }
  benchmark::Shutdown();
  node_embedding::ShutdownNodeProcess();
  return 0;
}
