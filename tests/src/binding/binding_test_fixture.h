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
#include "tests/support/node_process.h"
#include "tests/support/node_test_fixture.h"

namespace binding {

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
  SecondEnvironment() {
    std::vector<std::string> errors;
    // Not the process's main environment: it owns no process state, and Node allows only one inspector.
    setup_ = node::CommonEnvironmentSetup::Create(testing_support::NodePlatform(), &errors,
                                                  std::vector<std::string>{"second"}, std::vector<std::string>{},
                                                  node::EnvironmentFlags::kNoCreateInspector);
    CHECK(setup_) << (errors.empty() ? "no second environment" : errors.front());
    locker_.emplace(isolate());
    isolate_scope_.emplace(isolate());
    handle_scope_.emplace(isolate());
    context_scope_.emplace(context());
    CHECK(!node::LoadEnvironment(setup_->env(), "").IsEmpty());
    isolate_data_ = std::make_unique<gin::PerIsolateData>(isolate());
  }

  ~SecondEnvironment() {
    isolate_data_->NotifyIsolateWillBeDisposed();
    node::Stop(setup_->env());
    context_scope_.reset();
    handle_scope_.reset();
    isolate_scope_.reset();
    locker_.reset();
    setup_.reset();
    isolate_data_.reset();
  }

  v8::Isolate* isolate() const { return setup_->isolate(); }
  v8::Local<v8::Context> context() const { return setup_->context(); }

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
  std::unique_ptr<node::CommonEnvironmentSetup> setup_;
  std::optional<v8::Locker> locker_;
  std::optional<v8::Isolate::Scope> isolate_scope_;
  std::optional<v8::HandleScope> handle_scope_;
  std::optional<v8::Context::Scope> context_scope_;
  std::unique_ptr<gin::PerIsolateData> isolate_data_;
};

}  // namespace binding
