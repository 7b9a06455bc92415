// The session object: one per browsing profile, found again by partition, and the profile's link to it.

#include "src/browser/session/api/session.h"

#include <gtest/gtest.h>

#include "src/binding/event_emitter_template.h"
#include "src/browser/session/session_context_registry.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

// Sessions are event emitters: their class inherits the registered emitter prototype.
class SessionTest : public testing_support::BindingTest {
 protected:
  // The emitter prototype has to be registered before a test creates its first session, since the
  // session class inherits from it. A fatal failure in the base SetUp only returns from that
  // function, so it is checked here before the isolate is used.
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    v8::HandleScope scope(isolate());
    binding::SetEventEmitterPrototype(
        isolate(), Run("require('events').EventEmitter.prototype").ToLocalChecked().As<v8::Object>());
  }
};

TEST_F(SessionTest, PartitionsNameTheirProfile) {
  struct Case {
    const char* partition;
    const char* name;
    bool in_memory;
  } cases[] = {
      {"", "", false},
      {"persist:", "", false},
      {"persist:work", "work", false},
      {"work", "work", true},
      {"Persist:work", "Persist:work", true},
      {"PERSIST:x", "PERSIST:x", true},
      {"persist", "persist", true},
  };
  // Only the exact lower-case "persist:" is a prefix: "persist:work" gives the name "work" not in
  // memory, "Persist:work" stays whole as an in-memory name. With nothing after the prefix the
  // result is the same as for the empty partition.
  for (const Case& c : cases) {
    EXPECT_EQ(Session::KeyForPartition(c.partition), browser::SessionContext::Key::ForPartition(c.name, c.in_memory))
        << c.partition;
  }
}

TEST_F(SessionTest, OneObjectPerProfileKeptWithoutScriptReferences) {
  browser::SessionContextRegistry registry;
  {
    // This inner scope ends before the collection below; a handle still open would keep the object
    // alive and the test would prove nothing.
    v8::HandleScope scope(isolate());
    auto [object, session] = Session::FromPartition(isolate(), &registry, "persist:work");
    ASSERT_NE(session, nullptr);
    // Asking the registry by name and flag gives the profile the partition string led to, not a
    // second one.
    EXPECT_EQ(session->context(), registry.From("work", false));
    // Marked, then left without a script reference.
    ASSERT_TRUE(object->Set(context(), gin::StringToV8(isolate(), "mark"), v8::True(isolate())).FromMaybe(false));
    EXPECT_TRUE(session->GetValidPreloads().empty());
  }
  CollectAllGarbage();
  v8::HandleScope scope(isolate());
  SetGlobal("first", Session::FromPartition(isolate(), &registry, "persist:work").first);
  SetGlobal("again", Session::FromPartition(isolate(), &registry, "persist:work").first);
  SetGlobal("other", Session::FromPartition(isolate(), &registry, "work").first);
  SetGlobal("default_session", Session::FromPartition(isolate(), &registry, "").first);
  // The mark survives only if the collection spared the object; a session object made anew for the
  // profile would not carry it.
  EXPECT_TRUE(RunToBool("first.mark === true"));
  EXPECT_TRUE(RunToBool("first === again && first !== other && other !== default_session"));
  // Three profiles for four different kinds of lookup: "work" on its own and "persist:work" are
  // separate, the empty partition is the third, and repeated lookups add none.
  EXPECT_EQ(registry.GetAllContexts().size(), 3u);
}

TEST_F(SessionTest, AProfileFindsItsSessionUntilItGoes) {
  browser::SessionContextRegistry registry;
  // In memory, because the partition "gone" without a prefix resolves to that key; with false here
  // the session below would belong to another profile.
  browser::SessionContext* context = registry.From("gone", true);
  // Looking up a session from its profile does not create one.
  EXPECT_EQ(Session::FromBrowserContext(context), nullptr);
  Session* session;
  {
    v8::HandleScope scope(isolate());
    session = Session::FromPartition(isolate(), &registry, "gone").second;
  }
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(Session::FromBrowserContext(context), session);
  // The registry still holds the profile, so the context pointer stays valid. The session's
  // destruction has to clear the profile's link, or the next lookup would return a dangling
  // pointer.
  delete session;
  EXPECT_EQ(Session::FromBrowserContext(context), nullptr);
}

}  // namespace
}  // namespace api
