#include "engine/gin/isolate_holder.h"

#include <gtest/gtest.h>
#include <uv.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/gin/function_template.h"
#include "engine/gin/wrappable.h"
#include "node_embedding/node_process.h"

namespace gin {
namespace {

// Logs its notices and whether the isolate could still be used when it was told.
class TeardownObserver : public PerIsolateData::DisposeObserver {
 public:
  TeardownObserver(std::string name, v8::Isolate* isolate, std::vector<std::string>* log)
      : name_(std::move(name)), isolate_(isolate), log_(log) {}

  void OnIsolateWillBeDisposed() override {
    v8::HandleScope scope(isolate_);
    bool usable =
        !v8::String::NewFromUtf8Literal(isolate_, "still here").IsEmpty() && PerIsolateData::From(isolate_) != nullptr;
    log_->push_back(name_ + (usable ? " will (usable)" : " will (unusable)"));
  }
  void OnIsolateDisposed() override { log_->push_back(name_ + " disposed"); }

 private:
  std::string name_;
  v8::Isolate* isolate_;
  std::vector<std::string>* log_;
};

class Resident : public Wrappable<Resident> {
 public:
  static WrapperInfo kWrapperInfo;
  explicit Resident(std::vector<std::string>* log) : log_(log) {}
  ~Resident() override { log_->push_back("resident deleted"); }

 private:
  std::vector<std::string>* log_;
};
WrapperInfo Resident::kWrapperInfo;

struct ReleaseLogger {
  explicit ReleaseLogger(std::vector<std::string>* log) : log(log) {}
  ~ReleaseLogger() { log->push_back("callback released"); }
  std::vector<std::string>* log;
};

// An isolate of its own, made and torn down the way a script environment does it.
TEST(IsolateHolderTest, TeardownTellsEveryObserverBeforeAndAfterDisposal) {
  node::MultiIsolatePlatform* platform = node_embedding::NodePlatform();
  uv_loop_t loop;
  ASSERT_EQ(uv_loop_init(&loop), 0);
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
  v8::Isolate* isolate = v8::Isolate::Allocate();
  platform->RegisterIsolate(isolate, &loop);
  auto holder = std::make_unique<IsolateHolder>(isolate, allocator.get());
  ASSERT_EQ(holder->isolate(), isolate);
  ASSERT_EQ(PerIsolateData::From(isolate), holder->isolate_data());

  std::vector<std::string> log;
  TeardownObserver first("first", isolate, &log), second("second", isolate, &log);
  {
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    holder->isolate_data()->AddDisposeObserver(&first);
    // A wrapped object and a bound function that are still alive when the isolate goes.
    auto* resident = new Resident(&log);
    ASSERT_FALSE(resident->GetWrapper(isolate).IsEmpty());
    v8::Local<v8::FunctionTemplate> function_template = CreateFunctionTemplate(
        isolate, base::BindRepeating([](ReleaseLogger*) {}, base::Owned(new ReleaseLogger(&log))));
    ASSERT_FALSE(function_template->GetFunction(context).IsEmpty());
    holder->isolate_data()->AddDisposeObserver(&second);

    // The owner tells the observers while the platform still runs the isolate's tasks.
    holder->isolate_data()->NotifyIsolateWillBeDisposed();
  }
  platform->UnregisterIsolate(isolate);
  EXPECT_EQ(log, (std::vector<std::string>{"second will (usable)", "resident deleted", "first will (usable)"}));

  log.clear();
  holder.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"second disposed", "callback released", "first disposed"}));
  // The platform closes its handles on the loop; let them finish before the loop goes.
  uv_run(&loop, UV_RUN_DEFAULT);
  EXPECT_EQ(uv_loop_close(&loop), 0);
}

// The new space's size as the engine reports it, for an isolate made with `initial_young_generation_bytes`.
size_t NewSpaceSizeOfIsolateWith(size_t initial_young_generation_bytes) {
  node::MultiIsolatePlatform* platform = node_embedding::NodePlatform();
  uv_loop_t loop;
  EXPECT_EQ(uv_loop_init(&loop), 0);
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
  v8::Isolate* isolate = v8::Isolate::Allocate();
  platform->RegisterIsolate(isolate, &loop);
  auto holder = std::make_unique<IsolateHolder>(isolate, allocator.get(), initial_young_generation_bytes);
  size_t new_space_size = 0;
  for (size_t index = 0; index < isolate->NumberOfHeapSpaces(); ++index) {
    v8::HeapSpaceStatistics statistics;
    if (isolate->GetHeapSpaceStatistics(&statistics, index) && std::string(statistics.space_name()) == "new_space") {
      new_space_size = statistics.space_size();
    }
  }
  platform->UnregisterIsolate(isolate);
  holder.reset();
  uv_run(&loop, UV_RUN_DEFAULT);
  EXPECT_EQ(uv_loop_close(&loop), 0);
  return new_space_size;
}

// A young generation asked for at creation is there from the start; none asked for leaves the engine's own.
TEST(IsolateHolderTest, InitialYoungGenerationSizesTheNewSpace) {
  const size_t engine_default = NewSpaceSizeOfIsolateWith(0);
  const size_t asked_for = NewSpaceSizeOfIsolateWith(size_t{12} << 20);
  EXPECT_GT(engine_default, 0u);
  EXPECT_GE(asked_for, 2 * engine_default);
}

}  // namespace
}  // namespace gin
