#pragma once

// NodeTest with the helper library's per-isolate data attached to the test's isolate and torn down the way
// the script environment tears it down: "about to be disposed" while the isolate still works, "disposed"
// after it is gone. SecondEnvironment gives a test another isolate with its own Node environment.

#include <node.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "node_embedding/entered_environment.h"
#include "node_embedding/node_process.h"
#include "tests/support/node_test_fixture.h"

namespace testing_support {

class BindingTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    if (HasFatalFailure()) return;
    isolate_data_ = std::make_unique<gin::PerIsolateData>(isolate());
  }

  void TearDown() override {
    if (isolate_data_) isolate_data_->NotifyIsolateWillBeDisposed();
    NodeTest::TearDown();
    isolate_data_.reset();
  }

  gin::PerIsolateData* isolate_data() const { return isolate_data_.get(); }

  // Makes `value` reachable from scripts as a global.
  void SetGlobal(std::string_view name, v8::Local<v8::Value> value) {
    ASSERT_TRUE(context()->Global()->Set(context(), gin::StringToV8(isolate(), name), value).FromMaybe(false));
  }

 private:
  std::unique_ptr<gin::PerIsolateData> isolate_data_;
};

// A second isolate and Node environment, locked, entered and with its context entered for the object's
// lifetime. Handles of the test's own isolate must not be used meanwhile.
class SecondEnvironment {
 public:
  // Not the process's main environment: it owns no process state, and Node allows only one inspector.
  SecondEnvironment() : environment_("second", node::EnvironmentFlags::kNoCreateInspector) {
    isolate_data_ = std::make_unique<gin::PerIsolateData>(isolate());
  }

  ~SecondEnvironment() { isolate_data_->NotifyIsolateWillBeDisposed(); }

  v8::Isolate* isolate() const { return environment_.isolate(); }
  v8::Local<v8::Context> context() const { return environment_.context(); }

  // Runs `source` in the environment's context; empty when it threw.
  v8::MaybeLocal<v8::Value> Run(std::string_view source) {
    v8::Local<v8::Script> script;
    if (!v8::Script::Compile(context(), gin::StringToV8(isolate(), source)).ToLocal(&script)) return {};
    return script->Run(context());
  }
  std::string RunToString(std::string_view source) {
    v8::Local<v8::Value> value;
    if (!Run(source).ToLocal(&value)) return "(threw)";
    v8::String::Utf8Value text(isolate(), value);
    return *text ? std::string(*text, text.length()) : std::string();
  }

 private:
  // Torn down the way an owner of an isolate tears it down: told first (in the destructor's body), deleted
  // after the environment and its isolate are gone (members go in reverse order).
  std::unique_ptr<gin::PerIsolateData> isolate_data_;
  node_embedding::EnteredEnvironment environment_;
};

}  // namespace testing_support
