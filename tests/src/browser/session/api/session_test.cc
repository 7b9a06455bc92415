// The least session object: one per browsing profile, found again by partition.

#include "src/browser/session/api/session.h"

#include <gtest/gtest.h>

#include "src/browser/session/session_context_registry.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

using SessionTest = testing_support::BindingTest;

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
      {"persist", "persist", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Session::KeyForPartition(c.partition), (browser::SessionContext::Key{c.name, c.in_memory}))
        << c.partition;
  }
}

TEST_F(SessionTest, OneObjectPerProfileKeptWithoutScriptReferences) {
  browser::SessionContextRegistry registry;
  {
    v8::HandleScope scope(isolate());
    auto [object, session] = Session::FromPartition(isolate(), &registry, "persist:work");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->context(), registry.FromKey({"work", false}));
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
  EXPECT_TRUE(RunToBool("first.mark === true"));
  EXPECT_TRUE(RunToBool("first === again && first !== other && other !== default_session"));
  EXPECT_EQ(registry.GetAllContexts().size(), 3u);
}

}  // namespace
}  // namespace api
