#pragma once

// A renderer frame with a small document, its worlds made on request, for the context bridge's tests: the page's
// main world (0) and the runtime's isolated world (999) of one frame share the isolate, as in a renderer.

#include <v8.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/net/url.h"
#include "engine/renderer/web/document_loader.h"
#include "engine/renderer/web/frame_tree.h"
#include "src/renderer/world_ids.h"
#include "tests/support/binding_test_fixture.h"

namespace renderer {

class FrameWorldsTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    frames_ = std::make_unique<web::FrameTree>(isolate());
    top_ = &frames_->CreateTopFrame(1, 1, nullptr);
    web::LoadHtmlDocument(*top_, net::Url("file:///app/index.html"), "<p id=greeting>hello</p>");
  }

  void TearDown() override {
    frames_.reset();
    BindingTest::TearDown();
  }

  web::FrameTree& frames() { return *frames_; }
  web::Frame& top() { return *top_; }

  v8::Local<v8::Context> World(int world_id) { return WorldOf(*top_, world_id); }
  v8::Local<v8::Context> WorldOf(web::Frame& frame, int world_id) {
    return frame.script_contexts().ContextForWorld(world_id);
  }

  // Runs `source` in `context`; its value, or empty when it threw (the message goes to *thrown when given).
  v8::Local<v8::Value> EvalIn(v8::Local<v8::Context> context, std::string_view source, std::string* thrown = nullptr) {
    v8::EscapableHandleScope scope(isolate());
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::String> code =
        v8::String::NewFromUtf8(isolate(), source.data(), v8::NewStringType::kNormal, static_cast<int>(source.size()))
            .ToLocalChecked();
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> value;
    if (!v8::Script::Compile(context, code).ToLocal(&script) || !script->Run(context).ToLocal(&value)) {
      std::string message = ToUtf8(try_catch.Exception());
      if (thrown) {
        *thrown = message;
      } else {
        ADD_FAILURE() << "threw " << message << " running: " << source;
      }
      return {};
    }
    return scope.Escape(value);
  }

  // Runs `source` and gives its value as text, or "threw <message>".
  std::string EvalText(v8::Local<v8::Context> context, std::string_view source) {
    std::string thrown;
    v8::Local<v8::Value> value = EvalIn(context, source, &thrown);
    return value.IsEmpty() ? "threw " + thrown : ToUtf8(value);
  }

  void SetGlobalIn(v8::Local<v8::Context> context, std::string_view name, v8::Local<v8::Value> value) {
    v8::Local<v8::String> key =
        v8::String::NewFromUtf8(isolate(), name.data(), v8::NewStringType::kNormal, static_cast<int>(name.size()))
            .ToLocalChecked();
    ASSERT_TRUE(context->Global()->Set(context, key, value).FromMaybe(false));
  }

  // Runs the microtasks that settlements queued.
  void RunMicrotasks() { isolate()->PerformMicrotaskCheckpoint(); }

 private:
  std::unique_ptr<web::FrameTree> frames_;
  web::Frame* top_ = nullptr;
};

}  // namespace renderer
