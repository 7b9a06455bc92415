/*
 * Evaluates script in frames to check what localStorage and sessionStorage give it. Two things
 * decide a read: the frame's storage client, if it has one, and the origin of the committed
 * document. The first test swaps clients on one document and compares what they were asked. The
 * second sets no client and commits documents of different origins to see which frames share
 * items.
 */
#include "engine/renderer/web/window_storage_members.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer/web/frame_tree.h"
#include "engine/renderer/web/storage_access_client.h"
#include "tests/support/node_test_fixture.h"

namespace web {
namespace {

using ::testing::ElementsAre;

constexpr int kMainWorldId = 0;

class RecordingClient : public StorageAccessClient {
 public:
  explicit RecordingClient(bool answer) : answer_(answer) {}
  bool Allow(StorageKind kind) override {
    // The kind is noted before the answer is given, so refused reads are recorded as well.
    asked.push_back(kind);
    return answer_;
  }
  std::vector<StorageKind> asked;

 private:
  bool answer_;
};

class WindowStorageMembersTest : public testing_support::NodeTest {
 protected:
  std::string Eval(Frame& frame, const std::string& source) {
    v8::Local<v8::Context> frame_context = frame.script_contexts().ContextForWorld(kMainWorldId);
    v8::Context::Scope scope(frame_context);
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::String> code = v8::String::NewFromUtf8(isolate(), source.c_str()).ToLocalChecked();
    v8::Local<v8::Value> value;
    // Only a throw at run time is reported as "threw ...". A source that does not parse ends the
    // process at ToLocalChecked, so the snippets must be valid script.
    if (!v8::Script::Compile(frame_context, code).ToLocalChecked()->Run(frame_context).ToLocal(&value)) {
      return "threw " + ToUtf8(try_catch.Exception());
    }
    return ToUtf8(value);
  }
};

// The client is asked at each read of a member, with the member's kind, and its refusal is the script's error.
TEST_F(WindowStorageMembersTest, EachReadAsksTheFramesClientAndARefusalThrows) {
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  top.CommitDocument(net::Url("https://a.test/page.html"));

  RecordingClient refusing(false);
  top.set_storage_access_client(&refusing);
  // Naming the member is enough to be refused; no storage method is called.
  EXPECT_EQ(Eval(top, "try { localStorage; 'read' } catch (e) { `${e.name}: ${e.message}` }"),
            "SecurityError: This document may not use localStorage");
  EXPECT_EQ(Eval(top, "try { sessionStorage; 'read' } catch (e) { `${e.name}: ${e.message}` }"),
            "SecurityError: This document may not use sessionStorage");
  EXPECT_THAT(refusing.asked, ElementsAre(StorageKind::kLocal, StorageKind::kSession));

  RecordingClient allowing(true);
  top.set_storage_access_client(&allowing);
  EXPECT_EQ(Eval(top, "localStorage === localStorage && sessionStorage !== localStorage"), "true");
  // The expression reads four members from left to right: local twice for the first comparison,
  // then session and local for the second. Asking once and keeping the answer would give a shorter
  // list.
  EXPECT_THAT(allowing.asked,
              ElementsAre(StorageKind::kLocal, StorageKind::kLocal, StorageKind::kSession, StorageKind::kLocal));
  // The client is declared after the frame tree and so is destroyed before it. Unsetting it keeps
  // the frame from holding a dangling pointer in between.
  top.set_storage_access_client(nullptr);
}

// Without a client a document of a host's origin keeps its items; one of an opaque origin gets no storage.
TEST_F(WindowStorageMembersTest, AnAreaKeepsItsOriginsItemsAndAnOpaqueOriginHasNone) {
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  top.CommitDocument(net::Url("https://keeps.test/page.html"));
  // Keys come back sorted, so key(0) is "a" although "b" was set first. key(2) is past the end and
  // the removed "c" is gone; both give null, which join() writes as nothing. The number 2 comes
  // back as a string.
  EXPECT_EQ(Eval(top,
                 "localStorage.setItem('b', 2); localStorage.setItem('a', 'one'); localStorage.setItem('c', 3);"
                 "localStorage.removeItem('c');"
                 "[localStorage.length, localStorage.key(0), localStorage.key(1), localStorage.key(2),"
                 " localStorage.getItem('a'), typeof localStorage.getItem('b'), localStorage.getItem('c')].join()"),
            "2,a,b,,one,string,");

  // A same-origin frame of another page shares the local area, not the session area.
  Frame& other = frames.CreateTopFrame(2, 2, nullptr);
  top.CommitDocument(net::Url("https://keeps.test/again.html"));
  // The local item was set by the frame's previous document, so the area outlives a commit to the
  // same origin.
  EXPECT_EQ(Eval(top, "sessionStorage.setItem('tab', 'first'); localStorage.getItem('a')"), "one");
  other.CommitDocument(net::Url("https://keeps.test/other.html"));
  // The other top frame sees b as "2" from the shared local area, but its session area is its own:
  // no "tab" item and a length of 0.
  EXPECT_EQ(Eval(other, "[localStorage.getItem('b'), sessionStorage.getItem('tab'), sessionStorage.length].join()"),
            "2,,0");
  Frame& child = frames.CreateChildFrame(top, nullptr, 3, 3, "child");
  child.CommitDocument(net::Url("https://keeps.test/child.html"));
  // A child frame shares the session area of its top frame, unlike the separate top frame above.
  EXPECT_EQ(Eval(child, "sessionStorage.getItem('tab')"), "first");
  EXPECT_EQ(Eval(top, "localStorage.clear(); localStorage.length"), "0");

  // A data: URL has an opaque origin. No client is set on this frame, so the refusal below comes
  // from the origin alone.
  other.CommitDocument(net::Url("data:text/html,<p>opaque"));
  EXPECT_EQ(Eval(other, "try { localStorage; 'read' } catch (e) { e.name }"), "SecurityError");
}

}  // namespace
}  // namespace web
