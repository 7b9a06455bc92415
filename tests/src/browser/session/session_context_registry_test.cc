#include "src/browser/session/session_context_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"

namespace browser {
namespace {

using Key = SessionContext::Key;
using Log = std::vector<std::string>;

std::string Name(const Key& key) { return (key.second ? "memory:" : "disk:") + key.first; }

// Makes the profiles of `keys`, in that order, each noting its destruction in `log`.
void MakeProfiles(SessionContextRegistry* registry, const std::vector<Key>& keys, Log* log) {
  for (const Key& key : keys) {
    registry->FromKey(key)->SetDestructionCallbackForTesting(
        base::BindOnce([](Log* log, std::string name) { log->push_back(name); }, log, Name(key)));
  }
}

TEST(SessionContextRegistryTest, FromKeyMakesAProfileOncePerKey) {
  SessionContextRegistry registry;
  SessionContext* in_memory = registry.FromKey({"a", true});
  EXPECT_EQ(registry.FromKey({"a", true}), in_memory);
  EXPECT_NE(registry.FromKey({"a", false}), in_memory);
  EXPECT_EQ(in_memory->partition(), "a");
  EXPECT_TRUE(in_memory->IsOffTheRecord());
  EXPECT_EQ(registry.GetAllContexts().size(), 2u);
}

struct OrderCase {
  const char* name;
  std::vector<Key> made;
  Log destroyed;
};

class SessionContextRegistryOrderTest : public ::testing::TestWithParam<OrderCase> {};

// The default profile (partition "", on disk) goes last whatever the order of making; the others in key order.
TEST_P(SessionContextRegistryOrderTest, DestroyAllContextsDestroysTheDefaultProfileLast) {
  Log log;
  SessionContextRegistry registry;
  MakeProfiles(&registry, GetParam().made, &log);
  registry.DestroyAllContexts();
  EXPECT_EQ(log, GetParam().destroyed);
  EXPECT_TRUE(registry.GetAllContexts().empty());
  // A profile asked for afterwards is a new one, and the registry's end destroys it.
  MakeProfiles(&registry, {{"late", false}}, &log);
  EXPECT_EQ(log.size(), GetParam().destroyed.size());
}

// Without DestroyAllContexts, the registry's own end destroys the profiles in the same order.
TEST_P(SessionContextRegistryOrderTest, TheRegistrysEndDestroysTheProfilesInTheSameOrder) {
  Log log;
  {
    SessionContextRegistry registry;
    MakeProfiles(&registry, GetParam().made, &log);
  }
  EXPECT_EQ(log, GetParam().destroyed);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, SessionContextRegistryOrderTest,
    ::testing::Values(OrderCase{"DefaultMadeFirst",
                                {{"", false}, {"", true}, {"b", false}, {"a", true}},
                                {"memory:", "memory:a", "disk:b", "disk:"}},
                      OrderCase{"DefaultMadeLast", {{"z", false}, {"", false}}, {"disk:z", "disk:"}},
                      OrderCase{"NoDefault", {{"b", true}, {"", true}}, {"memory:", "memory:b"}},
                      OrderCase{"DefaultAlone", {{"", false}}, {"disk:"}}, OrderCase{"None", {}, {}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

}  // namespace
}  // namespace browser
