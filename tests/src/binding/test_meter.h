#pragma once

// A small class on the runtime's own base for the binding tests: scripts make it with `new Meter()`, and it
// records what the native side saw, so that a test can tell whether a member ran.

#include <v8.h>

#include <cstdint>
#include <string>

#include "engine/base/functional/bind.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/gin/wrapper_info.h"
#include "src/binding/call_arguments.h"
#include "src/binding/destroyable.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/function_template.h"
#include "src/binding/prototype_builder.h"
#include "src/binding/script_wrapper_base.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {

struct MeterLog {
  int constructed = 0;
  int destroyed = 0;
  int native_calls = 0;
};

class Meter : public ScriptWrapperBase {
 public:
  static inline gin::WrapperInfo kWrapperInfo;

  explicit Meter(MeterLog* log) : log_(log) { ++log_->constructed; }
  ~Meter() override { ++log_->destroyed; }

  // Makes the class's template once per isolate (cached under kWrapperInfo) and returns its function.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate, MeterLog* log) {
    gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
    v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
    if (class_template.IsEmpty()) {
      class_template = CreateFunctionTemplate(isolate, base::BindRepeating(&Meter::New, log));
      class_template->SetClassName(gin::StringToSymbol(isolate, "Meter"));
      class_template->InstanceTemplate()->SetInternalFieldCount(kInternalFieldCount);
      Destroyable::MakeDestroyable(isolate, class_template);
      PrototypeBuilder(isolate, class_template->PrototypeTemplate(), "Meter")
          .SetMethod("add", &Meter::Add)
          .SetMethod("addPaths", &Meter::AddPaths)
          .SetMethod("flip", &Meter::Flip)
          .SetProperty("total", &Meter::total, &Meter::set_total)
          .Build();
      data->SetFunctionTemplate(&kWrapperInfo, class_template);
    }
    return class_template->GetFunction(isolate->GetCurrentContext()).ToLocalChecked();
  }

  int32_t total() const { return total_; }
  const std::string& last_label() const { return last_label_; }
  const FilePathList& paths() const { return paths_; }

 private:
  static void New(MeterLog* log, CallArguments* args) {
    if (!args->IsConstructCall()) return args->ThrowErrorMessage("Meter is made with new");
    (new Meter(log))->AttachWrapperFromArgs(args);
  }

  int32_t Add(int32_t amount, const std::string& label) {
    ++log_->native_calls;
    total_ += amount;
    last_label_ = label;
    return total_;
  }
  int32_t AddPaths(int32_t amount, const FilePathList& paths) {
    ++log_->native_calls;
    total_ += amount;
    paths_ = paths;
    return static_cast<int32_t>(paths_.size());
  }
  bool Flip(bool value) {
    ++log_->native_calls;
    return !value;
  }
  void set_total(int32_t total) {
    ++log_->native_calls;
    total_ = total;
  }

  MeterLog* log_;
  int32_t total_ = 0;
  std::string last_label_;
  FilePathList paths_;
};

// A binding test with the Meter class as the global `Meter`.
class MeterTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    SetGlobal("Meter", Meter::GetConstructor(isolate(), &log));
  }

  // Outlives the test body: meters still alive at the end are deleted when the isolate is torn down.
  MeterLog log;
};

}  // namespace binding
