/*
 * Checks that a registry holds one profile for each key and destroys its profiles in a fixed
 * order. The order tests give every profile a callback that writes its name to a log, then compare
 * the log with the expected sequence, once after DestroyAllContexts and once after the registry's
 * destructor. The log must outlive the registry, because destruction writes to it. The folder test
 * looks profiles up by path and expects different spellings of one folder, and the folders of
 * partitions, to lead back to the same objects.
 */
#include "src/browser/session/session_context_registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "src/runtime/path_keys.h"

namespace browser {
namespace {

using Key = SessionContext::Key;
using Log = std::vector<std::string>;

Key P(const char* name, bool in_memory) { return Key::ForPartition(name, in_memory); }

// An in-memory key named "a" gives "memory:a"; the default profile has an empty name and gives
// just "disk:".
std::string Name(const Key& key) { return (key.in_memory ? "memory:" : "disk:") + key.name; }

// Makes the profiles of `keys`, in that order, each noting its destruction in `log`.
void MakeProfiles(SessionContextRegistry* registry, const std::vector<Key>& keys, Log* log) {
  for (const Key& key : keys) {
    // FromKey makes the profile on first use, so asking for the keys in turn sets the order of
    // making. The label is bound now, by value, so the callback needs nothing from the profile
    // that is being destroyed.
    registry->FromKey(key)->SetDestructionCallbackForTesting(
        base::BindOnce([](Log* log, std::string name) { log->push_back(name); }, log, Name(key)));
  }
}

// The same name in memory and on disk makes two profiles, while From and FromKey with equal parts
// lead to one, hence a count of two after three lookups.
TEST(SessionContextRegistryTest, FromKeyMakesAProfileOncePerKey) {
  SessionContextRegistry registry;
  SessionContext* in_memory = registry.From("a", true);
  EXPECT_EQ(registry.FromKey(Key::ForPartition("a", true)), in_memory);
  EXPECT_NE(registry.From("a", false), in_memory);
  EXPECT_EQ(in_memory->key().name, "a");
  EXPECT_TRUE(in_memory->IsOffTheRecord());
  EXPECT_EQ(registry.GetAllContexts().size(), 2u);
}

// One order of making and the log it must lead to. `name` becomes the suffix of the generated
// test's name, so it has to be unique and made of letters, digits or underscores.
struct OrderCase {
  const char* name;
  std::vector<Key> made;
  Log destroyed;
};

class SessionContextRegistryOrderTest : public ::testing::TestWithParam<OrderCase> {};

// The default profile (partition "", on disk) goes last whatever the order of making; the others in key order.
TEST_P(SessionContextRegistryOrderTest, DestroyAllContextsDestroysTheDefaultProfileLast) {
  // Declared before the registry so that it is still alive when the registry's destructor runs the
  // callbacks.
  Log log;
  SessionContextRegistry registry;
  MakeProfiles(&registry, GetParam().made, &log);
  registry.DestroyAllContexts();
  EXPECT_EQ(log, GetParam().destroyed);
  EXPECT_TRUE(registry.GetAllContexts().empty());
  // A profile asked for afterwards is a new one, and the registry's end destroys it.
  MakeProfiles(&registry, {P("late", false)}, &log);
  // The late profile is still alive here, so the log has not grown; its entry is written only when
  // the registry goes out of scope.
  EXPECT_EQ(log.size(), GetParam().destroyed.size());
}

// Without DestroyAllContexts, the registry's own end destroys the profiles in the same order.
TEST_P(SessionContextRegistryOrderTest, TheRegistrysEndDestroysTheProfilesInTheSameOrder) {
  Log log;
  {
    // The inner scope ends the registry before the log is compared.
    SessionContextRegistry registry;
    MakeProfiles(&registry, GetParam().made, &log);
  }
  EXPECT_EQ(log, GetParam().destroyed);
}

// In DefaultMadeFirst the keys sort by name, and disk before memory for equal names: "disk:",
// "memory:", "memory:a", "disk:b". The default profile has the smallest key and would go first, so
// the expected log shows it moved to the end: "memory:", "memory:a", "disk:b", "disk:".
INSTANTIATE_TEST_SUITE_P(
    Profiles, SessionContextRegistryOrderTest,
    ::testing::Values(OrderCase{"DefaultMadeFirst",
                                {P("", false), P("", true), P("b", false), P("a", true)},
                                {"memory:", "memory:a", "disk:b", "disk:"}},
                      OrderCase{"DefaultMadeLast", {P("z", false), P("", false)}, {"disk:z", "disk:"}},
                      OrderCase{"NoDefault", {P("b", true), P("", true)}, {"memory:", "memory:b"}},
                      OrderCase{"DefaultAlone", {P("", false)}, {"disk:"}}, OrderCase{"None", {}, {}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// One profile per folder, however the path names it; the session-data folder and a partition's folder are
// those profiles' own.
TEST(SessionContextRegistryFolderTest, AFolderHasOneProfileHoweverItIsNamed) {
  base::SingleThreadTaskExecutor main_executor;
  base::ThreadPoolInstance::Create("SessionContextRegistryFolderTest");
  base::ThreadPoolInstance::Get()->Start({1});
  base::ScopedTempDir root;
  ASSERT_TRUE(root.CreateUniqueTempDir());
  const base::FilePath session_data = root.GetPath().Append("data");
  ASSERT_TRUE(base::CreateDirectory(session_data));
  ASSERT_TRUE(base::PathService::Override(runtime::DIR_SESSION_DATA, session_data));
  {
    // The scope destroys the registry and its profiles while the thread pool is still running; the
    // pool is shut down only afterwards.
    SessionContextRegistry registry;
    const base::FilePath own = root.GetPath().Append("own");
    // The folder does not exist yet: asking for its profile creates it.
    SessionContext* context = registry.ForDirectory(own);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(base::DirectoryExists(own));
    EXPECT_EQ(context->key(), Key::ForDirectory(own));
    EXPECT_EQ(context->GetPath(), own);
    EXPECT_FALSE(context->IsOffTheRecord());
    ASSERT_EQ(symlink(own.value().c_str(), root.GetPath().Append("link").value().c_str()), 0);
    // A trailing slash, a symbolic link and a detour through ".." all name `own`, so comparing the
    // paths as text would not be enough.
    for (const std::string& other :
         {own.value() + "/", root.GetPath().Append("link").value(), root.GetPath().Append("own/../own").value()}) {
      EXPECT_EQ(registry.ForDirectory(base::FilePath(other)), context) << other;
    }
    EXPECT_EQ(registry.ForDirectory(session_data), registry.From("", false));
    EXPECT_EQ(registry.ForDirectory(session_data.Append("Partitions/Work")), registry.From("Work", false));
    // The folder name is unescaped to find the partition: "%2E%2E" stands for the partition "..",
    // not for the parent folder.
    EXPECT_EQ(registry.ForDirectory(session_data.Append("Partitions/%2E%2E")), registry.From("..", false));
    // A folder no partition name gives is a profile of its own.
    SessionContext* odd = registry.ForDirectory(session_data.Append("Partitions/a.b"));
    // A partition called "a.b" would live in "a%2Eb", since dots are escaped, so no partition owns
    // the folder "a.b" and it is keyed by its path.
    EXPECT_EQ(odd->key().kind, Key::kDirectory);
    // The five are `own`, the default profile, "Work", ".." and "a.b"; the other spellings of
    // `own` added none.
    EXPECT_EQ(registry.GetAllContexts().size(), 5u);
  }
  base::ThreadPoolInstance::Get()->Shutdown();
  base::ThreadPoolInstance::Destroy();
  base::PathService::RemoveOverrideForTesting(runtime::DIR_SESSION_DATA);
}

}  // namespace
}  // namespace browser
