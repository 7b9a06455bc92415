#pragma once

// NodeTest: a fresh isolate and Node environment for every test, with the isolate locked and entered, a
// handle scope open and the environment's context entered for the whole test body.

#include <gtest/gtest.h>
#include <node.h>
#include <v8.h>

#include <memory>
#include <string>
#include <string_view>

#include "node_embedding/entered_environment.h"

namespace testing_support {

class NodeTest : public ::testing::Test {
 protected:
  NodeTest();
  ~NodeTest() override;

  void SetUp() override;
  void TearDown() override;

  v8::Isolate* isolate() const { return environment_->isolate(); }
  v8::Local<v8::Context> context() const { return environment_->context(); }
  node::Environment* env() const { return environment_->env(); }
  uv_loop_t* event_loop() const { return environment_->event_loop(); }

  // Compiles and runs `source` in the environment's context. A thrown exception fails the test and gives
  // an empty handle.
  v8::MaybeLocal<v8::Value> Run(std::string_view source);
  // Like Run, but an exception is expected: returns its message ("TypeError: ..."), or "" when none was thrown.
  std::string RunExpectingException(std::string_view source);
  std::string RunToString(std::string_view source);
  double RunToNumber(std::string_view source);
  bool RunToBool(std::string_view source);

  // Converts any value to UTF-8 the way String() does in script.
  std::string ToUtf8(v8::Local<v8::Value> value);

  // Collects garbage until weak callbacks of both passes have run.
  void CollectAllGarbage();

  // Runs the platform's pending tasks, the microtask queue and one non-blocking turn of the event loop.
  void RunPendingTasks();

 private:
  std::unique_ptr<node_embedding::EnteredEnvironment> environment_;
};

}  // namespace testing_support
