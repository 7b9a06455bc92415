/*
 * Checks the links and lookups of a FrameTree, the order of notices when a document is committed
 * or a frame removed, and which frames can reach each other's globals. The tree owns its frames
 * and hands out references, which end with DestroyFrame. Committing a document releases the
 * contexts of the one before it and then reports the cleared window, where an observer may ask for
 * the next main world. LoggingFrameObserver turns these notices into lines that start with the
 * frame's routing id, so one log can hold several frames.
 */
#include "engine/renderer/web/frame_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/web/script_world.h"
#include "tests/support/node_test_fixture.h"

namespace web {
namespace {

using Log = std::vector<std::string>;

// Writes "<frame routing id>: <notice> [world]"; can ask for contexts the way the runtime does.
class LoggingFrameObserver : public FrameObserver {
 public:
  // The routing id is copied here, so an entry written from the destructor does not have to touch
  // the frame. That entry is off by default and is wanted only where the frame owns the observer.
  LoggingFrameObserver(Frame& frame, Log* log, bool deleted_entry = false)
      : frame_(frame), routing_id_(frame.routing_id()), log_(log), deleted_entry_(deleted_entry) {}
  ~LoggingFrameObserver() override {
    if (deleted_entry_) Add("observer deleted");
  }

  void DidCreateScriptContext(v8::Local<v8::Context>, int world_id) override { Add("created", world_id); }
  void DidInstallConditionalFeatures(v8::Local<v8::Context>, int world_id) override {
    Add("installed", world_id);
    // Asks from inside the main world's notice only; the notice for 999 comes through here as well
    // and must not ask again.
    if (world_id == kMainWorldId && make_isolated_world_in_features) frame_.script_contexts().ContextForWorld(999);
  }
  void WillReleaseScriptContext(v8::Local<v8::Context>, int world_id) override { Add("release", world_id); }
  void DidClearWindowObject() override {
    Add("window cleared");
    if (make_main_world_on_clear) frame_.script_contexts().ContextForWorld(kMainWorldId);
  }
  void OnFrameDestroyed() override { Add("frame destroyed"); }

  bool make_main_world_on_clear = false;
  bool make_isolated_world_in_features = false;

 private:
  // Minus one means that the notice has no world. The test is for zero and up because the main
  // world is 0: "1: created 0" names it, while "1: window cleared" ends without a number.
  void Add(const std::string& notice, int world_id = -1) {
    std::string entry = std::to_string(routing_id_) + ": " + notice;
    if (world_id >= 0) entry += " " + std::to_string(world_id);
    log_->push_back(entry);
  }

  Frame& frame_;
  const int routing_id_;
  Log* log_;
  const bool deleted_entry_;
};

using FrameTreeTest = testing_support::NodeTest;

// The top frame has the children a and b, and a has the child inner. The popup is the top of a
// second tree and is tied to the first only by its opener, inner.
TEST_F(FrameTreeTest, LinksAndLookups) {
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 10, nullptr);
  Frame& a = frames.CreateChildFrame(top, nullptr, 2, 11, "a");
  Frame& b = frames.CreateChildFrame(top, nullptr, 3, 12, "b");
  Frame& inner = frames.CreateChildFrame(a, nullptr, 4, 13, "inner");
  Frame& popup = frames.CreateTopFrame(5, 14, &inner);

  EXPECT_EQ(top.first_child(), &a);
  EXPECT_EQ(a.next_sibling(), &b);
  EXPECT_EQ(inner.top(), &top);
  EXPECT_EQ(popup.opener(), &inner);
  EXPECT_EQ(frames.FromRoutingId(4), &inner);
  EXPECT_EQ(frames.FromRoutingId(99), nullptr);
  // The search starts at b and finds a frame below its sibling, so it covers the whole tree and
  // not just what lies under the starting frame.
  EXPECT_EQ(frames.FindByName(b, "inner"), &inner);
  EXPECT_EQ(frames.FindByName(popup, "inner"), nullptr) << "names are looked up in the frame's own tree";
  EXPECT_EQ(frames.FindByName(top, ""), nullptr);
  EXPECT_TRUE(inner.shows_initial_empty_document());
  EXPECT_EQ(inner.url().spec(), "about:blank");
  EXPECT_TRUE(inner.origin().opaque());

  // Takes inner along with a. Of five frames, top, b and popup are left, hence the size of 3
  // below.
  frames.DestroyFrame(a);
  EXPECT_EQ(frames.FromRoutingId(2), nullptr);
  EXPECT_EQ(frames.FromRoutingId(4), nullptr);
  EXPECT_EQ(top.first_child(), &b);
  EXPECT_EQ(b.previous_sibling_for_testing(), nullptr);
  EXPECT_EQ(popup.opener(), nullptr) << "an opener that went is forgotten";
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(FrameTreeTest, ANewCommitReleasesMainThenIsolatedThenClearsTheWindow) {
  Log log;
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  LoggingFrameObserver observer(top, &log);
  observer.make_main_world_on_clear = true;
  observer.make_isolated_world_in_features = true;
  top.AddObserver(&observer);

  // No context exists yet, so nothing is released. The rest follows from the observer: the cleared
  // window makes world 0, and its features notice makes 999.
  top.CommitDocument(net::Url("file:///app/index.html"));
  EXPECT_EQ(log, (Log{"1: window cleared", "1: created 0", "1: installed 0", "1: created 999", "1: installed 999"}));
  EXPECT_FALSE(top.shows_initial_empty_document());
  EXPECT_EQ(top.origin().Serialize(), "file://");

  log.clear();
  top.CommitDocument(net::Url("data:text/html,x"));
  // Both old contexts are gone before the window is reported as cleared. In the other order, a
  // context made in that notice would be released along with the old ones.
  EXPECT_EQ(log, (Log{"1: release 0", "1: release 999", "1: window cleared", "1: created 0", "1: installed 0",
                      "1: created 999", "1: installed 999"}));
  EXPECT_TRUE(top.origin().opaque());
  // The observer is destroyed before the tree, so it has to be unhooked here.
  top.RemoveObserver(&observer);
}

TEST_F(FrameTreeTest, ARemovalReleasesThenTellsThenDeletesOwnedObserversDeepestFirst) {
  Log log;
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  Frame& child = frames.CreateChildFrame(top, nullptr, 2, 2, "");
  Frame& grandchild = frames.CreateChildFrame(child, nullptr, 3, 3, "");
  for (Frame* frame : {&child, &grandchild}) {
    frame->AddOwnedObserver(std::make_unique<LoggingFrameObserver>(*frame, &log, /*deleted_entry=*/true));
    frame->CommitDocument(net::Url("data:text/html,x"));
    // Gives each frame a context, as a frame without one would have no release to log.
    frame->script_contexts().ContextForWorld(kMainWorldId);
  }
  // Drops the entries from the set-up; only the removal is compared.
  log.clear();

  frames.DestroyFrame(child);
  // The grandchild runs through all three steps before the child starts its own. Within a frame,
  // scripts end first, then the observers are told, and only then are the owned ones deleted.
  EXPECT_EQ(log, (Log{"3: release 0", "3: frame destroyed", "3: observer deleted", "2: release 0", "2: frame destroyed",
                      "2: observer deleted"}));
  EXPECT_EQ(top.first_child(), nullptr);
}

TEST_F(FrameTreeTest, AnObserverThatDestroysItsFrameInTheNoticeEndsItOnce) {
  Log log;
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  Frame& child = frames.CreateChildFrame(top, nullptr, 2, 2, "");
  // Sits on the child but aims at the top frame, whose removal is already under way when the
  // notice comes. The nested DestroyFrame must neither send the notice again nor free a frame
  // twice.
  struct Destroyer : FrameObserver {
    FrameTree* frames;
    Frame* target;
    Log* log;
    void OnFrameDestroyed() override {
      log->push_back("destroyed");
      frames->DestroyFrame(*target);
    }
  };
  auto destroyer = std::make_unique<Destroyer>();
  destroyer->frames = &frames;
  destroyer->target = &top;
  destroyer->log = &log;
  child.AddOwnedObserver(std::move(destroyer));
  frames.DestroyFrame(top);
  // A single entry shows that the notice was not repeated, and the size of zero that the outer
  // removal still ran to its end.
  EXPECT_EQ(log, Log{"destroyed"});
  EXPECT_EQ(frames.size(), 0u);
}

// A frame's global is reachable from another frame's context of the same world when both documents share an
// origin; another world, another origin or an opaque origin keeps the engine's refusal.
TEST_F(FrameTreeTest, GlobalsAreReachableAcrossFramesOfOneWorldAndOrigin) {
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  Frame& child = frames.CreateChildFrame(top, nullptr, 2, 2, "child");
  // The first case is the one that works, and the others each miss a condition: the second has
  // another world, the third another host, and the fourth opaque origins, which do not match even
  // for identical URLs.
  const struct {
    const char* top_url;
    const char* child_url;
    int child_world;
    bool reachable;
  } kCases[] = {
      {"file:///app/index.html", "file:///app/child.html", kMainWorldId, true},
      {"file:///app/index.html", "file:///app/child.html", 999, false},
      {"https://a.test/", "https://b.test/", kMainWorldId, false},
      {"data:text/html,a", "data:text/html,a", kMainWorldId, false},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(std::string(test_case.top_url) + " " + test_case.child_url + " world " +
                 std::to_string(test_case.child_world));
    // Both frames get a document for each case, so no context or "mark" is left over from the case
    // before.
    top.CommitDocument(net::Url(test_case.top_url));
    child.CommitDocument(net::Url(test_case.child_url));
    v8::Local<v8::Context> child_context = child.script_contexts().ContextForWorld(test_case.child_world);
    {
      v8::Context::Scope scope(child_context);
      // Set from inside the child's own context, where access is not in question; only the read
      // below crosses frames.
      ASSERT_TRUE(child_context->Global()
                      ->Set(child_context, v8::String::NewFromUtf8Literal(isolate(), "mark"),
                            v8::String::NewFromUtf8Literal(isolate(), "child"))
                      .FromMaybe(false));
    }
    v8::Local<v8::Context> top_context = top.script_contexts().ContextForWorld(kMainWorldId);
    v8::Context::Scope scope(top_context);
    // A refused read may throw; the exception is caught here and does not reach the next case.
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> mark;
    const bool read =
        child_context->Global()->Get(top_context, v8::String::NewFromUtf8Literal(isolate(), "mark")).ToLocal(&mark);
    // A failed read leaves the handle empty, so IsString is asked only after a successful one. A
    // read that gives undefined counts as unreachable too.
    EXPECT_EQ(read && mark->IsString(), test_case.reachable);
  }
}

}  // namespace
}  // namespace web
