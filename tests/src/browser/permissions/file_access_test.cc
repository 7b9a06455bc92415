// The blocked-path rules on the real file system and on network paths, and a profile's grants and remembered
// picker folders where no page reaches.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/time.h"
#include "src/browser/permissions/blocked_paths.h"
#include "src/browser/permissions/file_access_permissions.h"

namespace browser {
namespace {

using content::FileSystemHandleKind;
using content::FileSystemUserAction;
using Status = content::FileSystemAccessPermissionGrant::Status;

// Covers which paths are blocked, and the grants and picker folders that a profile keeps. The
// fixture builds a small home tree in a temporary folder, with a link into its .ssh folder and
// three rules over it; Blocked then asks IsBlockedPath about paths relative to that tree. The
// remaining tests touch no files of their own: they hand network paths to IsBlockedNetworkPath,
// look over the built-in table, and ask FileAccessPermissions for grants and folders by origin,
// reading the state after each step.
class BlockedPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no case is judged against half
    // a tree.
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    root_ = temp_.GetPath();
    for (const char* folder : {"home", "home/.ssh", "home/.config", "home/.config/app", "home/work"}) {
      ASSERT_TRUE(base::CreateDirectory(root_.Append(folder)));
    }
    ASSERT_TRUE(base::WriteFile(root_.Append("home/notes.txt"), "n"));
    // The link's own name lies in home/work, which no blocking rule covers; only resolving it
    // leads to .ssh.
    ASSERT_EQ(symlink(root_.Append("home/.ssh").value().c_str(), root_.Append("home/work/keys").value().c_str()), 0);
    // One rule of each type. The two inner rules lie below home, so a path there falls under two
    // rules at once and the nearer one has to win.
    rules_ = {{root_.Append("home"), BlockedPathRule::kBlockNothing},
              {root_.Append("home/.ssh"), BlockedPathRule::kBlockAll},
              {root_.Append("home/.config"), BlockedPathRule::kBlockFolders}};
  }

  bool Blocked(const std::string& relative, bool directory) {
    return IsBlockedPath(root_.Append(relative), directory, rules_);
  }

  base::ScopedTempDir temp_;
  base::FilePath root_;
  std::vector<BlockedPathRule> rules_;
};

TEST_F(BlockedPathsTest, TheNearestRuleDecidesOnCanonicalPaths) {
  struct Case {
    const char* path;
    // Said by the caller and not looked up, since a path may not exist yet; below .config it alone
    // decides between blocked and allowed.
    bool directory;
    bool blocked;
  } const cases[] = {
      {"home", true, true},              // a rule's own path, even an exception
      {".", true, true},                 // a folder holding a rule's path
      {"home/notes.txt", false, false},  // below the exception
      {"home/work", true, false},
      {"home/.ssh", true, true},
      {"home/.ssh/id", false, true},   // below a folder blocked whole; need not exist
      {"home/work/keys", true, true},  // a link to it
      {"home/work/keys/id", false, true},
      {"home/work/../.ssh", true, true},  // a step up to it
      {"home//.ssh/./", true, true},
      {"home/.config/app", true, true},  // folders below are blocked, files not
      {"home/.config/settings.json", false, false},
  };
  // For home/work/keys/id the file does not exist, yet the link above it does: the existing part
  // has to be resolved and the rest kept, which gives home/.ssh/id.
  for (const Case& c : cases) EXPECT_EQ(Blocked(c.path, c.directory), c.blocked) << c.path;
}

TEST(BlockedNetworkPathTest, RefusesTheLocalMachineAndAdministrativeShares) {
  // Only two leading separators make a network path, so /server/share passes, and backslashes
  // count like slashes. Blocked hosts are the loopback address, localhost in any case, a lone dot
  // and a name with a space. A drive letter with a dollar sign blocks the path as the share and
  // also further down, as in //server/share/d$/x. A host without a share is not blocked.
  struct Case {
    const char* path;
    bool blocked;
  } const cases[] = {
      {"//127.0.0.1/s", true},  {"//server/c$", true},    {"//server/share/d$/x", true}, {"//LOCALHOST/s", true},
      {"//./s", true},          {"//ser ver/s", true},    {"//server/share/x", false},   {"//server", false},
      {"/server/share", false}, {"\\\\server\\c$", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBlockedNetworkPath(c.path), c.blocked) << c.path;
}

TEST(BlockedPathTableTest, HasEveryRowWhosePathIsKnown) {
  const std::vector<BlockedPathRule> table = BlockedPathTable();
  // A range, because rows whose path is unknown on the running machine are left out.
  EXPECT_GE(table.size(), 8u);
  EXPECT_LE(table.size(), 19u);
  bool has_root = false;
  for (const BlockedPathRule& rule : table)
    has_root |= rule.path.value() == "/" && rule.type == BlockedPathRule::kBlockNothing;
  // With a rule of this type for "/", the root itself stays blocked, as a rule's own path is,
  // while paths below it are open unless a nearer rule says otherwise.
  EXPECT_TRUE(has_root);
}

// The clock is passed as a pointer to a plain function, which carries no state, so the time it
// returns has to live outside it.
base::Time g_now;
base::Time Now() { return g_now; }

TEST(FileAccessPermissionsTest, GrantsAreSharedReplacedByKindAndGrantedBelowAGrantedFolder) {
  FileAccessPermissions permissions(nullptr);
  const net::Origin origin = net::Origin::Create(net::Url("file:///app/index.html"));
  const base::FilePath folder("/data/work");
  auto file = permissions.GetReadPermissionGrant(origin, folder, FileSystemHandleKind::kFile,
                                                 FileSystemUserAction::kLoadFromStorage);
  // The same object, not an equal one: callers asking for the same origin, path and kind share one
  // grant and see the same status.
  EXPECT_EQ(file, permissions.GetReadPermissionGrant(origin, folder, FileSystemHandleKind::kFile,
                                                     FileSystemUserAction::kLoadFromStorage));
  EXPECT_EQ(file->GetStatus(), Status::kAsk);
  // The same path as a folder: the file's grant ends, a new one stands.
  auto directory = permissions.GetReadPermissionGrant(origin, folder, FileSystemHandleKind::kDirectory,
                                                      FileSystemUserAction::kDragAndDrop);
  EXPECT_NE(directory, file);
  // Still held here, so it has to be told; a holder of the old grant must not go on with a status
  // that no longer applies.
  EXPECT_EQ(file->GetStatus(), Status::kDenied);
  // Dropping a folder grants reading at once, while loading from storage, as above, only leads to
  // asking.
  EXPECT_EQ(directory->GetStatus(), Status::kGranted);
  // Two levels below the granted folder. The action is the one that gave kAsk above, so the grant
  // can only come from the folder.
  EXPECT_EQ(permissions
                .GetReadPermissionGrant(origin, folder.Append("inner/a.txt"), FileSystemHandleKind::kFile,
                                        FileSystemUserAction::kLoadFromStorage)
                ->GetStatus(),
            Status::kGranted);
  // Reading below a folder grants nothing to write, nor to another origin.
  EXPECT_EQ(permissions
                .GetWritePermissionGrant(origin, folder.Append("a.txt"), FileSystemHandleKind::kFile,
                                         FileSystemUserAction::kLoadFromStorage)
                ->GetStatus(),
            Status::kAsk);
  EXPECT_EQ(permissions
                .GetReadPermissionGrant(net::Origin::Create(net::Url("https://a.test/")), folder.Append("a.txt"),
                                        FileSystemHandleKind::kFile, FileSystemUserAction::kLoadFromStorage)
                ->GetStatus(),
            Status::kAsk);
  // Opening a file grants reading it, not a folder.
  EXPECT_EQ(permissions
                .GetReadPermissionGrant(origin, base::FilePath("/b.txt"), FileSystemHandleKind::kFile,
                                        FileSystemUserAction::kOpen)
                ->GetStatus(),
            Status::kGranted);
  EXPECT_EQ(permissions
                .GetReadPermissionGrant(origin, base::FilePath("/c"), FileSystemHandleKind::kDirectory,
                                        FileSystemUserAction::kOpen)
                ->GetStatus(),
            Status::kAsk);
}

TEST(FileAccessPermissionsTest, RemembersThirtyTwoNamedPickerIdsAndTheDefault) {
  FileAccessPermissions permissions(nullptr);
  // Set before the first folder is stored, because the stored times decide which one goes first.
  permissions.SetClockForTesting(&Now);
  const net::Origin origin = net::Origin::Create(net::Url("file:///app/index.html"));
  using PathKind = content::FileSystemAccessPermissionContext::PathKind;
  g_now = base::Time::UnixEpoch();
  permissions.SetLastPickedDirectory(origin, "", base::FilePath("/default"), PathKind::kLocal);
  // One name more than the limit of 32, each a second later than the last so that their age is
  // never a tie. Storing id32 pushes out id0, and id1 becomes the oldest name left. The default is
  // older than all of them and still survives, so it neither counts towards the limit nor gives
  // way to a name.
  for (int i = 0; i < 33; ++i) {
    g_now = g_now + base::TimeDelta::FromSeconds(1);
    permissions.SetLastPickedDirectory(origin, "id" + std::to_string(i), base::FilePath("/f" + std::to_string(i)),
                                       PathKind::kLocal);
  }
  // A forgotten id reads as an empty path, not as the default folder.
  EXPECT_TRUE(permissions.GetLastPickedDirectory(origin, "id0").path.empty());
  EXPECT_EQ(permissions.GetLastPickedDirectory(origin, "id1").path, base::FilePath("/f1"));
  EXPECT_EQ(permissions.GetLastPickedDirectory(origin, "id32").path, base::FilePath("/f32"));
  EXPECT_EQ(permissions.GetLastPickedDirectory(origin, "").path, base::FilePath("/default"));
  // The named key never is the default's.
  permissions.SetLastPickedDirectory(origin, "default-id", base::FilePath("/named"), PathKind::kLocal);
  EXPECT_EQ(permissions.GetLastPickedDirectory(origin, "").path, base::FilePath("/default"));
}

}  // namespace
}  // namespace browser
