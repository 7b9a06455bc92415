/*
 * Checks the registry through its key handles: value types and order, names that ignore case, the
 * access a handle was opened with, the merged classes root, and the deletion of keys. Tests write
 * through one handle and look through another, so they see what was stored and not what a handle
 * remembers. The fixture points the state folder at a new temporary directory before the test body
 * runs, so no test finds keys left by another.
 */
#include "engine/win/registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/scoped_temp_dir.h"
#include "tests/support/scoped_environment_variable.h"

namespace win {
namespace {

// Every test on a registry of its own: the state folder follows XDG_STATE_HOME.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state_.CreateUniqueTempDir());
    variable_.emplace("XDG_STATE_HOME", state_.GetPath().value());
  }

  base::ScopedTempDir state_;
  // Optional because the variable can be set only once the folder has a path. Declared after the
  // folder, it is destroyed before it.
  std::optional<testing_support::ScopedEnvironmentVariable> variable_;
};

TEST_F(RegistryTest, ValuesKeepTypeAndWriteOrderAndReadBackFromAFreshHandle) {
  RegKey key;
  // One call creates the whole path, including the levels above the last that do not exist yet.
  ASSERT_TRUE(key.Create(RegistryRoot::kCurrentUser, u"Software\\Test\\Deep", KEY_ALL_ACCESS));
  EXPECT_TRUE(key.WriteValue(u"b", u"text"));
  EXPECT_TRUE(key.WriteRawValue(u"a", {3, 0, 1}, REG_BINARY));
  EXPECT_TRUE(key.WriteValue(u"", u"default"));
  EXPECT_TRUE(key.WriteValue(u"B", u"replaced"));  // names ignore case; the place stays

  RegKey reader;
  // The path differs from the created one in case alone, so key names ignore case just as value
  // names do.
  ASSERT_TRUE(reader.Open(RegistryRoot::kCurrentUser, u"software\\TEST\\deep", KEY_QUERY_VALUE));
  EXPECT_EQ(reader.ValueNames(), (std::vector<std::u16string>{u"b", u"a", u""}));
  std::u16string text;
  EXPECT_TRUE(reader.ReadValue(u"b", &text));
  EXPECT_EQ(text, u"replaced");
  EXPECT_FALSE(reader.ReadValue(u"a", &text));  // not a text
  std::vector<uint8_t> bytes;
  uint32_t type = 0;
  // The number is the most bytes the caller accepts: 3 is an exact fit for the stored value, and 2
  // below is refused, not cut short.
  EXPECT_TRUE(reader.ReadRawValue(u"a", 3, &bytes, &type));
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 0, 1}));
  EXPECT_FALSE(reader.ReadRawValue(u"a", 2, &bytes, &type));  // longer than the buffer
  // A query handle changes nothing.
  EXPECT_FALSE(reader.WriteValue(u"c", u"x"));
  EXPECT_FALSE(reader.DeleteValue(u"b"));
  EXPECT_FALSE(reader.DeleteKey(u""));
  uint32_t count = 0;
  EXPECT_TRUE(reader.GetValueCount(&count));
  // Four writes left three values because "B" replaced "b". The refused write and deletions
  // through the query handle changed nothing.
  EXPECT_EQ(count, 3u);
}

TEST_F(RegistryTest, TheClassesRootShowsTheUsersClassesOverTheMachines) {
  // The machine root accepts writes only while this switch is on, so the test seeds it first and
  // then turns the switch off.
  SetMachineRootWritableForTesting(true);
  RegKey machine;
  ASSERT_TRUE(machine.Create(RegistryRoot::kLocalMachine, u"Software\\Classes\\both", KEY_ALL_ACCESS));
  ASSERT_TRUE(machine.WriteValue(u"", u"machine"));
  ASSERT_TRUE(machine.Create(RegistryRoot::kLocalMachine, u"Software\\Classes\\machine-only", KEY_ALL_ACCESS));
  ASSERT_TRUE(machine.WriteValue(u"", u"machine"));
  SetMachineRootWritableForTesting(false);
  // The handle was opened with full access while writing was allowed, so the check is made at each
  // write and not only at opening.
  EXPECT_FALSE(machine.WriteValue(u"", u"again"));  // read-only unless seeded

  RegKey user;
  // The key already exists on the machine side, but the write lands in the user's classes and
  // leaves the machine's value in place underneath.
  ASSERT_TRUE(user.Create(RegistryRoot::kClassesRoot, u"both", KEY_ALL_ACCESS));  // writes go to the user's
  ASSERT_TRUE(user.WriteValue(u"", u"user"));
  const struct {
    const char16_t* key;
    const char16_t* value;
  } cases[] = {{u"both", u"user"}, {u"machine-only", u"machine"}};
  // The first key exists on both sides and the user's value wins; the second exists on the machine
  // side alone and shows through.
  for (const auto& entry : cases) {
    RegKey merged;
    std::u16string value;
    ASSERT_TRUE(merged.Open(RegistryRoot::kClassesRoot, entry.key, KEY_QUERY_VALUE));
    EXPECT_TRUE(merged.ReadValue(u"", &value));
    EXPECT_EQ(value, entry.value);
  }
}

TEST_F(RegistryTest, DeletingATreeTakesEverythingBelowAndAnEmptyKeyGoesOnlyWhenEmpty) {
  RegKey root;
  ASSERT_TRUE(
      root.Create(RegistryRoot::kCurrentUser, u"Software\\Classes\\proto\\shell\\open\\command", KEY_ALL_ACCESS));
  ASSERT_TRUE(root.Create(RegistryRoot::kCurrentUser, u"Software\\Classes\\proto-sibling", KEY_ALL_ACCESS));
  // The same object is pointed at another key here, so the names in the deletions below are
  // relative to Software\Classes.
  ASSERT_TRUE(root.Open(RegistryRoot::kCurrentUser, u"Software\\Classes", KEY_ALL_ACCESS));
  EXPECT_FALSE(root.DeleteEmptyKey(u"proto"));  // has a subkey
  // This takes "open" and "command" along with "shell". It leaves "proto" without subkeys, so the
  // DeleteEmptyKey that failed before succeeds below.
  EXPECT_TRUE(root.DeleteKey(u"proto\\shell"));
  RegKey probe;
  EXPECT_FALSE(probe.Open(RegistryRoot::kCurrentUser, u"Software\\Classes\\proto\\shell\\open", KEY_QUERY_VALUE));
  EXPECT_TRUE(root.DeleteEmptyKey(u"proto"));
  EXPECT_FALSE(probe.Open(RegistryRoot::kCurrentUser, u"Software\\Classes\\proto", KEY_QUERY_VALUE));
  // A name that only starts like the deleted one is another key.
  EXPECT_TRUE(probe.Open(RegistryRoot::kCurrentUser, u"Software\\Classes\\proto-sibling", KEY_QUERY_VALUE));
}

}  // namespace
}  // namespace win
