/*
 * Runs script text inside a Node environment that lives for one test. The RunTo helpers go through
 * Run, which records a test failure when the script throws, and then convert the value;
 * RunExpectingException compiles and runs by itself so that a throw is not a failure. The
 * accessors read environment_, so all of this works only between SetUp and TearDown.
 */
#include "tests/support/node_test_fixture.h"

#include <uv.h>

#include "node_embedding/node_process.h"

namespace testing_support {

NodeTest::NodeTest() = default;
NodeTest::~NodeTest() = default;

void NodeTest::SetUp() { environment_ = std::make_unique<node_embedding::EnteredEnvironment>("node-test"); }

void NodeTest::TearDown() { environment_.reset(); }

v8::MaybeLocal<v8::Value> NodeTest::Run(std::string_view source) {
  // The result is escaped into the caller's handle scope, so each RunTo helper opens one first.
  v8::EscapableHandleScope scope(isolate());
  v8::TryCatch try_catch(isolate());
  v8::Local<v8::String> code =
      v8::String::NewFromUtf8(isolate(), source.data(), v8::NewStringType::kNormal, static_cast<int>(source.size()))
          .ToLocalChecked();
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  // Syntax errors take the same path as exceptions thrown while running.
  if (!v8::Script::Compile(context(), code).ToLocal(&script) || !script->Run(context()).ToLocal(&result)) {
    ADD_FAILURE() << "script threw: " << (try_catch.HasCaught() ? ToUtf8(try_catch.Exception()) : "(terminated)")
                  << "\n  in: " << source;
    return {};
  }
  return scope.Escape(result);
}

std::string NodeTest::RunExpectingException(std::string_view source) {
  v8::HandleScope scope(isolate());
  v8::TryCatch try_catch(isolate());
  v8::Local<v8::String> code =
      v8::String::NewFromUtf8(isolate(), source.data(), v8::NewStringType::kNormal, static_cast<int>(source.size()))
          .ToLocalChecked();
  v8::Local<v8::Script> script;
  if (v8::Script::Compile(context(), code).ToLocal(&script)) (void)script->Run(context()).IsEmpty();
  return try_catch.HasCaught() ? ToUtf8(try_catch.Exception()) : std::string();
}

std::string NodeTest::RunToString(std::string_view source) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Value> value;
  return Run(source).ToLocal(&value) ? ToUtf8(value) : std::string();
}

double NodeTest::RunToNumber(std::string_view source) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Value> value;
  // Run has already recorded the failure, so this 0 does not pass unnoticed.
  if (!Run(source).ToLocal(&value)) return 0;
  return value->NumberValue(context()).FromMaybe(0);
}

bool NodeTest::RunToBool(std::string_view source) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Value> value;
  // Follows script truthiness: 0 and '' give false, while '0' gives true.
  return Run(source).ToLocal(&value) && value->BooleanValue(isolate());
}

std::string NodeTest::ToUtf8(v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate(), value);
  // The pointer is null when the conversion throws. The explicit length keeps embedded zero bytes.
  return *text ? std::string(*text, text.length()) : std::string();
}

void NodeTest::CollectAllGarbage() {
  // The first pass of weak callbacks runs inside the collection; second passes are posted as platform tasks.
  for (int round = 0; round < 2; ++round) {
    // The second round can collect objects that callbacks of the first one released.
    isolate()->LowMemoryNotification();
    node_embedding::NodePlatform()->DrainTasks(isolate());
  }
}

void NodeTest::RunPendingTasks() {
  node_embedding::NodePlatform()->DrainTasks(isolate());
  isolate()->PerformMicrotaskCheckpoint();
  uv_run(event_loop(), UV_RUN_NOWAIT);
}

}  // namespace testing_support
