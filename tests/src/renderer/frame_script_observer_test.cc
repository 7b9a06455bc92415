#include "src/renderer/frame_script_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/origin.h"
#include "engine/renderer/web/document_loader.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_tree.h"
#include "src/renderer/renderer_client_core.h"
#include "src/renderer/world_ids.h"
#include "tests/support/binding_test_fixture.h"

namespace renderer {
namespace {

// Records the contexts the frame observer hands it that it takes, as both clients decide, as "<routing id>:<world>".
class RecordingClient : public RendererClientCore {
 public:
  void DidCreateScriptContext(v8::Local<v8::Context> context, web::Frame& frame) override {
    if (!ShouldLoadScriptRuntime(frame)) return;
    created.push_back(std::to_string(frame.routing_id()) + ":" +
                      std::to_string(web::FrameScriptContexts::WorldIdOf(context)));
  }
  void WillReleaseScriptContext(v8::Local<v8::Context> context, web::Frame& frame) override {
    released.push_back(std::to_string(frame.routing_id()) + ":" +
                       std::to_string(web::FrameScriptContexts::WorldIdOf(context)));
  }
  std::vector<std::string> created;
  std::vector<std::string> released;
};

// Binding data for the functions the main-world overrides make.
using FrameScriptObserverTest = testing_support::BindingTest;

// Which world of which frame a client takes for each document: the runtime's world of frames that may have the
// runtime (not a sub-frame while it shows the blank page); the main world's context is made for every document,
// the isolated world's right after it under context isolation.
TEST_F(FrameScriptObserverTest, TheRuntimeWorldOfFramesThatMayHaveTheRuntimeReachesTheClient) {
  const struct {
    const char* name;
    bool context_isolation;
    bool sub_frames;
    const char* child_url;
    std::vector<std::string> created;
  } kCases[] = {
      {"isolation", true, false, "file:///app/child.html", {"1:999"}},
      {"no isolation", false, false, "file:///app/child.html", {"1:0"}},
      {"isolation, sub-frames", true, true, "file:///app/child.html", {"1:999", "2:999"}},
      {"no isolation, sub-frames", false, true, "file:///app/child.html", {"1:0", "2:0"}},
      {"sub-frames, a blank sub-frame", true, true, "about:blank", {"1:999"}},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    RecordingClient client;
    web::FrameTree frames(isolate());
    web::FrameSettings settings;
    settings.context_isolation = test_case.context_isolation;
    settings.script_runtime_in_sub_frames = test_case.sub_frames;
    web::Frame& top = frames.CreateTopFrame(1, 1, nullptr);
    web::Frame& child = frames.CreateChildFrame(top, nullptr, 2, 2, "child");
    for (web::Frame* frame : {&top, &child}) {
      frame->set_settings(settings);
      frame->AddOwnedObserver(std::make_unique<FrameScriptObserver>(*frame, client));
    }
    top.CommitDocument(net::Url("file:///app/index.html"));
    child.CommitDocument(net::Url(test_case.child_url));
    EXPECT_EQ(client.created, test_case.created);
    // Every document has its main world's context; the isolated world's only where the client got it.
    EXPECT_TRUE(top.script_contexts().HasContext(kMainWorldId) && child.script_contexts().HasContext(kMainWorldId));
    EXPECT_EQ(top.script_contexts().HasContext(kIsolatedWorldId), test_case.context_isolation);

    // A new document releases what the client got, and gives it the new document's context.
    top.CommitDocument(net::Url("file:///app/next.html"));
    EXPECT_EQ(client.released, (std::vector<std::string>{test_case.created[0]}));
    EXPECT_EQ(client.created.size(), test_case.created.size() + 1);
  }
}

// The frame of an iframe marked as a web view gets no runtime, whichever world the mark was made from: the mark
// made through a main-world wrapper reaches the world the frame's runtime would use.
TEST_F(FrameScriptObserverTest, AFrameOfAnIframeMarkedAsAWebViewGetsNoRuntime) {
  const struct {
    const char* name;
    bool context_isolation;
    bool marked;
    std::vector<std::string> created;
  } kCases[] = {
      {"isolation, marked", true, true, {"1:999"}},
      {"isolation, not marked", true, false, {"1:999", "2:999"}},
      {"no isolation, marked", false, true, {"1:0"}},
      {"no isolation, not marked", false, false, {"1:0", "2:0"}},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    RecordingClient client;
    web::FrameTree frames(isolate());
    web::FrameSettings settings;
    settings.context_isolation = test_case.context_isolation;
    settings.script_runtime_in_sub_frames = true;
    web::Frame& top = frames.CreateTopFrame(1, 1, nullptr);
    top.set_settings(settings);
    top.AddOwnedObserver(std::make_unique<FrameScriptObserver>(top, client));
    web::LoadHtmlDocument(top, net::Url("file:///app/index.html"), "<p>embedder</p>");
    dom::Node& iframe = top.document().CreateElement("iframe");
    ASSERT_TRUE(top.document().body()->AppendChild(iframe));
    if (test_case.marked) {
      v8::HandleScope scope(isolate());
      v8::Context::Scope main_world(top.script_contexts().ContextForWorld(kMainWorldId));
      RendererClientCore::MarkAsWebView(isolate(),
                                        top.script_contexts().WrapperFor(kMainWorldId, iframe).ToLocalChecked());
    }
    web::Frame& child = frames.CreateChildFrame(top, &iframe, 2, 2, "view");
    child.set_settings(settings);
    child.AddOwnedObserver(std::make_unique<FrameScriptObserver>(child, client));
    child.CommitDocument(net::Url("file:///app/child.html"));
    EXPECT_EQ(client.created, test_case.created);
    EXPECT_EQ(RendererClientCore::IsWebViewFrame(child), test_case.marked);
    EXPECT_FALSE(RendererClientCore::IsWebViewFrame(top));
  }
}

// The context ids of the process count from 1 over every context.
TEST_F(FrameScriptObserverTest, ContextIdsCountFromOne) {
  RecordingClient client;
  web::FrameTree frames(isolate());
  web::Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  top.CommitDocument(net::Url("file:///app/index.html"));
  v8::Local<v8::Context> context = top.script_contexts().ContextForWorld(kMainWorldId);
  v8::Context::Scope scope(context);
  std::vector<std::string> ids;
  for (int i = 0; i < 2; ++i) {
    v8::Local<v8::Object> process = v8::Object::New(isolate());
    client.BindProcess(isolate(), process, top);
    v8::Local<v8::Value> id =
        process->Get(context, v8::String::NewFromUtf8Literal(isolate(), "contextId")).ToLocalChecked();
    ids.push_back(ToUtf8(id));
    v8::Local<v8::Value> main_frame =
        process->Get(context, v8::String::NewFromUtf8Literal(isolate(), "isMainFrame")).ToLocalChecked();
    EXPECT_TRUE(main_frame->IsTrue());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"-1", "-2"}));
}

// Documents of the two built-in schemes get the runtime in any frame; other sub-frames only when the page allows
// it. Only the built-in extension's own origin counts as that extension.
TEST_F(FrameScriptObserverTest, BuiltinSchemesGetTheRuntimeInSubFrames) {
  const struct {
    const char* child_url;
    bool sub_frames;
    bool expected;
  } kCases[] = {
      {"file:///app/child.html", false, false},
      {"file:///app/child.html", true, true},
      {"devtools://devtools/front_end.html", false, true},
      {"engine-extension://devtoolsfrontendbuiltinextension/page.html", false, true},
      {"data:text/html,x", false, false},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.child_url);
    web::FrameTree frames(isolate());
    web::FrameSettings settings;
    settings.script_runtime_in_sub_frames = test_case.sub_frames;
    web::Frame& top = frames.CreateTopFrame(1, 1, nullptr);
    web::Frame& child = frames.CreateChildFrame(top, nullptr, 2, 2, "child");
    top.set_settings(settings);
    child.set_settings(settings);
    top.CommitDocument(net::Url("file:///app/index.html"));
    child.CommitDocument(net::Url(test_case.child_url));
    EXPECT_TRUE(RendererClientCore::ShouldLoadScriptRuntime(top));
    EXPECT_EQ(RendererClientCore::ShouldLoadScriptRuntime(child), test_case.expected);
  }

  EXPECT_TRUE(RendererClientCore::IsBuiltinExtensionOrigin(
      net::Origin::Create(net::Url("engine-extension://devtoolsfrontendbuiltinextension/x.html"))));
  for (const char* other : {"engine-extension://anotherextensionofthirtytwochars/x.html",
                            "https://devtoolsfrontendbuiltinextension/x.html", "data:text/html,x"}) {
    EXPECT_FALSE(RendererClientCore::IsBuiltinExtensionOrigin(net::Origin::Create(net::Url(other)))) << other;
  }
}

// The container shown for a viewer element has one scriptable object; an element without a container, or a frame
// whose container manager was never asked, has none.
TEST_F(FrameScriptObserverTest, TheViewersContainerGivesItsElementOneScriptableObject) {
  RecordingClient client;
  web::FrameTree frames(isolate());
  web::Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  web::LoadHtmlDocument(top, net::Url("file:///app/index.html"), "<p>viewer</p>");
  dom::Node& viewer = top.document().CreateElement("embed");
  dom::Node& other = top.document().CreateElement("embed");
  v8::HandleScope scope(isolate());
  v8::Context::Scope main_world(top.script_contexts().ContextForWorld(kMainWorldId));
  EXPECT_TRUE(RendererClientCore::GetScriptableObject(top, viewer, isolate()).IsEmpty());

  EXPECT_TRUE(
      client.IsPluginHandledExternally(top, viewer, net::Url("file:///app/a.pdf"), "application/x-kestrane-pdf-view"));
  EXPECT_FALSE(client.IsPluginHandledExternally(top, other, net::Url("file:///app/a.bin"), "application/x-other"));
  v8::Local<v8::Object> scriptable = RendererClientCore::GetScriptableObject(top, viewer, isolate());
  ASSERT_FALSE(scriptable.IsEmpty());
  EXPECT_TRUE(scriptable->StrictEquals(RendererClientCore::GetScriptableObject(top, viewer, isolate())));
  EXPECT_TRUE(RendererClientCore::GetScriptableObject(top, other, isolate()).IsEmpty());
}

}  // namespace
}  // namespace renderer
