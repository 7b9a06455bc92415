/*
 * Checks how a frame's script contexts come and go, one per world, and what observers hear of it.
 * ContextForWorld makes a context at the first request and returns the same one afterwards;
 * ReleaseAll tells the observers and then cuts the ways back from contexts and node wrappers to
 * the frame and its nodes. Observers may call back into the object from inside a notice, ask for
 * another world or even destroy it, and several tests do just that. Where a test ends with
 * ReleaseAll, it does so while its observers are still alive.
 */
#include "engine/renderer/web/frame_script_contexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/script_world.h"
#include "tests/support/node_test_fixture.h"

namespace web {
namespace {

// Writes every notice as "<notice> <world>" and can act inside one.
class RecordingObserver : public ScriptContextObserver {
 public:
  // The log is borrowed from the test and has to outlive the observer.
  explicit RecordingObserver(std::vector<std::string>* log) : log_(log) {}

  void DidCreateScriptContext(v8::Local<v8::Context> context, int world_id) override {
    Record("created", context, world_id);
    // Runs after the entry is written, so notices set off by the callback stand behind the one
    // that caused them.
    if (on_created) on_created(world_id);
  }
  void DidInstallConditionalFeatures(v8::Local<v8::Context> context, int world_id) override {
    Record("installed", context, world_id);
    if (on_installed) on_installed(world_id);
  }
  void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) override {
    Record("release", context, world_id);
    if (on_release) on_release(world_id);
  }

  std::function<void(int)> on_created;
  std::function<void(int)> on_installed;
  std::function<void(int)> on_release;

 private:
  void Record(const char* notice, v8::Local<v8::Context> context, int world_id) {
    std::string entry = std::string(notice) + " " + std::to_string(world_id);
    // The context of a notice already knows its world.
    if (FrameScriptContexts::WorldIdOf(context) != world_id) entry += " (context says otherwise)";
    log_->push_back(entry);
  }

  std::vector<std::string>* log_;
};

using FrameScriptContextsTest = testing_support::NodeTest;
using Log = std::vector<std::string>;

TEST_F(FrameScriptContextsTest, AWorldMadeInsideTheMainWorldsFeaturesNoticeFinishesThere) {
  Log log;
  FrameScriptContexts contexts(isolate(), nullptr);
  RecordingObserver observer(&log);
  // The request for 999 is made inside the main world's own notice. The check on the id keeps
  // 999's features notice, which arrives here too, from asking once more.
  observer.on_installed = [&](int world_id) {
    if (world_id == kMainWorldId) EXPECT_FALSE(contexts.ContextForWorld(999).IsEmpty());
  };
  contexts.AddObserver(&observer);

  v8::Local<v8::Context> main = contexts.ContextForWorld(kMainWorldId);
  // Both notices of 999 are complete before the outer ContextForWorld returns, so the nested
  // request is carried out at once and not put off.
  EXPECT_EQ(log, (Log{"created 0", "installed 0", "created 999", "installed 999"}));
  EXPECT_TRUE(contexts.HasContext(999));
  EXPECT_EQ(contexts.ContextForWorld(kMainWorldId), main) << "a second request makes no second context";
  // Still four entries: the repeated request sent no notices.
  EXPECT_EQ(log.size(), 4u);
  contexts.ReleaseAll();
}

TEST_F(FrameScriptContextsTest, ReleaseGoesMainWorldFirstThenIsolatedByAscendingId) {
  Log log;
  FrameScriptContexts contexts(isolate(), nullptr);
  // Made in the order 7, 0, 999, 3, so that creation order cannot pass for the expected 0, 3, 7,
  // 999. The observer is added only afterwards and hears just the releases.
  for (int world_id : {7, kMainWorldId, 999, 3}) contexts.ContextForWorld(world_id);
  RecordingObserver observer(&log);
  observer.on_release = [&](int world_id) {
    // World 1234 was never made, so an empty handle here means a refusal. Without it, an observer
    // could add a context to the set that is being taken down.
    EXPECT_TRUE(contexts.ContextForWorld(1234).IsEmpty()) << "no new context during a release";
    EXPECT_FALSE(contexts.ContextForWorld(world_id).IsEmpty()) << "a released context is still there in its notice";
  };
  contexts.AddObserver(&observer);

  contexts.ReleaseAll();
  EXPECT_EQ(log, (Log{"release 0", "release 3", "release 7", "release 999"}));
  EXPECT_FALSE(contexts.HasContext(kMainWorldId));
  // The refusal lasts only as long as the release. This makes a fresh main world, which the last
  // ReleaseAll takes down, with the same checks running again in its notice.
  EXPECT_FALSE(contexts.ContextForWorld(kMainWorldId).IsEmpty()) << "a new document's context can be made";
  contexts.ReleaseAll();
}

TEST_F(FrameScriptContextsTest, EachContextHasItsOwnGlobalAndKnowsItsFrameAndWorld) {
  FrameScriptContexts first(isolate(), nullptr);
  FrameScriptContexts second(isolate(), nullptr);
  v8::Local<v8::Context> main = first.ContextForWorld(kMainWorldId);
  v8::Local<v8::Context> isolated = first.ContextForWorld(5);
  v8::Local<v8::Context> other_frame = second.ContextForWorld(kMainWorldId);

  // Comparing handles compares the objects they refer to, so this shows separate globals both
  // between worlds of one frame and between frames.
  EXPECT_NE(main->Global(), isolated->Global());
  EXPECT_NE(main->Global(), other_frame->Global());
  EXPECT_EQ(FrameScriptContexts::FromContext(main), &first);
  EXPECT_EQ(FrameScriptContexts::FromContext(isolated), &first);
  EXPECT_EQ(FrameScriptContexts::FromContext(other_frame), &second);
  EXPECT_EQ(FrameScriptContexts::WorldIdOf(isolated), 5);
  // The test's own Node context is no frame's.
  EXPECT_EQ(FrameScriptContexts::FromContext(context()), nullptr);
  // Minus one is the answer for a context that belongs to no frame; it cannot be mistaken for the
  // main world, whose id is 0.
  EXPECT_EQ(FrameScriptContexts::WorldIdOf(context()), -1);

  first.ReleaseAll();
  // The local handle keeps the context alive past the release, so the lookup has to find a cut
  // link and not a stale pointer.
  EXPECT_EQ(FrameScriptContexts::FromContext(main), nullptr) << "a released context leads to no frame";
  EXPECT_EQ(FrameScriptContexts::WorldIdOf(main), -1);
  second.ReleaseAll();
}

// The first observer destroys the object from inside a notice. After that the second observer must
// not be called and no further world announced. In the release case worlds 0 and 2 exist, yet
// "release 0 first" is the only entry.
TEST_F(FrameScriptContextsTest, DestroyedInsideANoticeTheNoticesStop) {
  struct Case {
    const char* when;
    bool during_release;
    Log expected;
  } cases[] = {
      {"creation", false, {"created 0 first"}},
      {"release", true, {"release 0 first"}},
  };
  for (const Case& c : cases) {
    Log log;
    auto contexts = std::make_unique<FrameScriptContexts>(isolate(), nullptr);
    // Made before the observers are added, so that no creation notice destroys the object early.
    if (c.during_release) contexts->ContextForWorld(kMainWorldId);
    if (c.during_release) contexts->ContextForWorld(2);

    struct Ender : ScriptContextObserver {
      std::function<void(const char*, int)> act;
      void DidCreateScriptContext(v8::Local<v8::Context>, int world_id) override { act("created", world_id); }
      void WillReleaseScriptContext(v8::Local<v8::Context>, int world_id) override { act("release", world_id); }
    } first, second;
    first.act = [&](const char* notice, int world_id) {
      // Written before the reset, as the entry is the only trace that this notice came.
      log.push_back(std::string(notice) + " " + std::to_string(world_id) + " first");
      contexts.reset();
    };
    second.act = [&](const char* notice, int world_id) {
      log.push_back(std::string(notice) + " " + std::to_string(world_id) + " second");
    };
    contexts->AddObserver(&first);
    contexts->AddObserver(&second);
    // The unique_ptr becomes null while the call below is running. The raw pointer only starts
    // that call and must not be used after it.
    FrameScriptContexts* raw = contexts.get();
    if (c.during_release) {
      raw->ReleaseAll();
    } else {
      // The object went away during the creation notice, so the caller gets an empty handle and no
      // context without an owner.
      EXPECT_TRUE(raw->ContextForWorld(kMainWorldId).IsEmpty()) << c.when;
    }
    EXPECT_EQ(log, c.expected) << c.when;
    EXPECT_EQ(contexts, nullptr);
  }
}

TEST_F(FrameScriptContextsTest, APrivateKeyByNameIsOneKeyInEveryWorld) {
  FrameScriptContexts contexts(isolate(), nullptr);
  v8::Local<v8::Context> main = contexts.ContextForWorld(kMainWorldId);
  v8::Local<v8::Context> isolated = contexts.ContextForWorld(999);
  // Created before either world's scope is entered, so the object belongs to neither of the two
  // worlds that use it.
  v8::Local<v8::Object> shared = v8::Object::New(isolate());
  v8::Local<v8::String> name = v8::String::NewFromUtf8Literal(isolate(), "kestrane.key");

  {
    v8::Context::Scope scope(main);
    v8::Local<v8::Private> key = v8::Private::ForApi(isolate(), name);
    ASSERT_TRUE(shared->SetPrivate(main, key, v8::Integer::New(isolate(), 42)).FromJust());
  }
  {
    v8::Context::Scope scope(isolated);
    // ForApi looks the key up by name in a registry of the whole isolate. The second call
    // therefore gives the key that the main world used, and 42 is found.
    v8::Local<v8::Private> key = v8::Private::ForApi(isolate(), name);
    v8::Local<v8::Value> value = shared->GetPrivate(isolated, key).ToLocalChecked();
    ASSERT_TRUE(value->IsInt32());
    EXPECT_EQ(value.As<v8::Int32>()->Value(), 42);
    // A different name gives a different key, which shows that the match above came from the name.
    v8::Local<v8::Private> other = v8::Private::ForApi(isolate(), v8::String::NewFromUtf8Literal(isolate(), "other"));
    EXPECT_FALSE(shared->HasPrivate(isolated, other).FromJust());
  }
  contexts.ReleaseAll();
}

TEST_F(FrameScriptContextsTest, ANodeHasOneWrapperPerWorldAndNoneLeadsToItAfterTheRelease) {
  // Declared before the contexts and so destroyed after them: the wrappers point at nodes this
  // document owns.
  dom::Document document;
  dom::Node& div = document.CreateElement("div");
  dom::Node& span = document.CreateElement("span");
  FrameScriptContexts contexts(isolate(), nullptr);

  v8::Local<v8::Object> main_div = contexts.WrapperFor(kMainWorldId, div).ToLocalChecked();
  v8::Local<v8::Object> isolated_div = contexts.WrapperFor(999, div).ToLocalChecked();
  EXPECT_TRUE(contexts.HasContext(999)) << "asking for a wrapper makes the world's context";
  EXPECT_TRUE(main_div->StrictEquals(contexts.WrapperFor(kMainWorldId, div).ToLocalChecked()));
  EXPECT_FALSE(main_div->StrictEquals(isolated_div));
  EXPECT_FALSE(main_div->StrictEquals(contexts.WrapperFor(kMainWorldId, span).ToLocalChecked()));
  // The wrapper belongs to the context of the world it was asked for, not to the context that
  // happened to be entered.
  EXPECT_EQ(main_div->GetCreationContextChecked(), contexts.ExistingContext(kMainWorldId));
  EXPECT_EQ(NodeWrapperTable::NodeOf(main_div), &div);
  EXPECT_EQ(NodeWrapperTable::NodeOf(isolated_div), &div);

  // Objects that are no node wrappers, with and without internal fields, lead to no node.
  v8::Local<v8::ObjectTemplate> two_fields = v8::ObjectTemplate::New(isolate());
  two_fields->SetInternalFieldCount(2);
  v8::Local<v8::Object> lookalike = two_fields->NewInstance(context()).ToLocalChecked();
  // Both fields point at a real node, so neither the number of fields nor a non-null pointer is
  // enough to accept an object as a wrapper.
  lookalike->SetAlignedPointerInInternalField(0, &div);
  lookalike->SetAlignedPointerInInternalField(1, &div);
  for (v8::Local<v8::Value> other : {v8::Local<v8::Value>(v8::Object::New(isolate())), v8::Local<v8::Value>(lookalike),
                                     v8::Local<v8::Value>(v8::Undefined(isolate()))}) {
    EXPECT_EQ(NodeWrapperTable::NodeOf(other), nullptr);
  }

  contexts.ReleaseAll();
  // The test still holds the old wrappers, as a script could. They must lead to null, even though
  // the node itself is alive.
  EXPECT_EQ(NodeWrapperTable::NodeOf(main_div), nullptr);
  EXPECT_EQ(NodeWrapperTable::NodeOf(isolated_div), nullptr);
  v8::Local<v8::Object> next_div = contexts.WrapperFor(kMainWorldId, div).ToLocalChecked();
  EXPECT_FALSE(next_div->StrictEquals(main_div)) << "a new document's context makes new wrappers";
  contexts.ReleaseAll();
}

}  // namespace
}  // namespace web
