/*
 * Checks string encryption with a key kept in a file of its own. An OsCrypt gets the path of the
 * key file, makes the key at need, and writes each cipher text as version tag, nonce, encrypted
 * text and authentication tag. The tests cover the round trip, the refusal of altered cipher
 * texts, and the demands on the key file: type, owner, permissions and exact size. The fixture
 * only names a key file in a fresh folder, so each test decides what stands there before the first
 * use.
 */
#include "engine/os_crypt/os_crypt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/files/scoped_temp_dir.h"

namespace os_crypt {
namespace {

// What encryption adds to a text: the three bytes of "v11", the nonce and the authentication tag.
// An empty text therefore gives exactly this many bytes.
constexpr size_t kOverhead = 3 + OsCrypt::kNonceSize + OsCrypt::kTagSize;

std::string ReadFile(const base::FilePath& path) {
  std::ifstream in(path.value(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The inner block closes the stream, so the bytes are on file before the mode changes. The mode is
// set with chmod because the umask would filter the one given at creation.
void WriteFile(const base::FilePath& path, const std::string& bytes, mode_t mode) {
  {
    std::ofstream out(path.value(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  ASSERT_EQ(chmod(path.value().c_str(), mode), 0);
}

class OsCryptTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    key_file_ = temp_dir_.GetPath().Append("safe-storage-key");
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath key_file_;
};

TEST_F(OsCryptTest, TextsOfEverySizeComeBackAndEachEncryptionDiffers) {
  OsCrypt crypt(key_file_);
  // The text with a leading zero byte is put together from a counted string, since a plain literal
  // would end at that byte.
  const std::string texts[] = {"", "a", "caf\xc3\xa9 \xe2\x82\xac", std::string(1, '\0') + "after a zero byte",
                               std::string(100000, 'x')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    std::string first, second, back;
    ASSERT_TRUE(crypt.EncryptString(text, &first));
    ASSERT_TRUE(crypt.EncryptString(text, &second));
    EXPECT_EQ(first.substr(0, 3), "v11");
    EXPECT_EQ(first.size(), kOverhead + text.size());
    // A new nonce every time: equal texts do not give equal cipher texts.
    EXPECT_NE(first, second);
    ASSERT_TRUE(crypt.DecryptString(first, &back));
    EXPECT_EQ(back, text);
    // Only longer texts are searched for, because a piece of a few bytes could turn up in
    // random-looking output by chance.
    if (text.size() > 8) {
      EXPECT_EQ(first.find(text.substr(0, 8)), std::string::npos);
    }
  }
}

TEST_F(OsCryptTest, TheKeyFileIsMadeForItsOwnerOnlyAndKeptAcrossRuns) {
  // Even a umask that lets everyone read gives an owner-only file.
  const mode_t old_umask = umask(0);
  std::string cipher_text;
  {
    // The folder "not-yet" does not exist, so making the key has to make its folder too.
    OsCrypt crypt(temp_dir_.GetPath().Append("not-yet").Append("safe-storage-key"));
    ASSERT_TRUE(crypt.EncryptString("kept", &cipher_text));
    struct stat info;
    ASSERT_EQ(stat(crypt.key_file().value().c_str(), &info), 0);
    // The mask keeps the set-user, set-group and sticky bits in the comparison, so those must be
    // clear as well.
    EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(0600));
    EXPECT_EQ(info.st_size, static_cast<off_t>(OsCrypt::kKeySize));
  }
  // The umask belongs to the whole process, so it is put back for the tests that follow.
  umask(old_umask);
  // The next run reads the same key.
  OsCrypt next_run(temp_dir_.GetPath().Append("not-yet").Append("safe-storage-key"));
  std::string plain_text;
  ASSERT_TRUE(next_run.DecryptString(cipher_text, &plain_text));
  EXPECT_EQ(plain_text, "kept");
  // Another key does not open it.
  OsCrypt other(key_file_);
  // No file exists at this path yet, so the object works with a key of its own, and the
  // authentication tag does not fit it.
  EXPECT_FALSE(other.DecryptString(cipher_text, &plain_text));
}

TEST_F(OsCryptTest, ChangedOrCutCipherTextsAreRefused) {
  OsCrypt crypt(key_file_);
  std::string cipher_text;
  ASSERT_TRUE(crypt.EncryptString("secret text", &cipher_text));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Changes a single bit in a copy. Offset 3 is the first nonce byte, 3 + kNonceSize the first
  // byte of the encrypted text, and the last offset lies in the authentication tag.
  auto flipped = [&](size_t offset) {
    std::string bytes = cipher_text;
    bytes[offset] ^= 0x01;
    return bytes;
  };
  const Case cases[] = {
      {"version tag changed to the earlier v10", "v10" + cipher_text.substr(3)},
      {"nonce changed", flipped(3)},
      {"text changed", flipped(3 + OsCrypt::kNonceSize)},
      {"tag changed", flipped(cipher_text.size() - 1)},
      {"last byte cut", cipher_text.substr(0, cipher_text.size() - 1)},
      {"shorter than nonce and tag", cipher_text.substr(0, kOverhead - 1)},
      {"only the version tag", "v10"},
      {"no version tag", cipher_text.substr(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A refused text must leave the output as it was, so the caller never sees half-decrypted
    // bytes.
    std::string plain_text = "untouched";
    EXPECT_FALSE(crypt.DecryptString(c.bytes, &plain_text));
    EXPECT_EQ(plain_text, "untouched");
  }
}

TEST_F(OsCryptTest, KeyFilesOthersMayReachAreRefusedAndLeftAlone) {
  const std::string key(OsCrypt::kKeySize, 'k');
  struct Case {
    const char* what;
    std::string bytes;
    mode_t mode;
  };
  // The first four rows have a key of the right size and one permission bit too many; the others
  // have the right mode and a wrong size. Each row so has one reason to be refused.
  const Case cases[] = {
      {"group may read", key, 0640},   {"others may read", key, 0604},     {"group may write", key, 0620},
      {"others may write", key, 0602}, {"short key", key.substr(1), 0600}, {"long key", key + "k", 0600},
      {"empty file", "", 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(key_file_, c.bytes, c.mode);
    OsCrypt crypt(key_file_);
    std::string cipher_text;
    EXPECT_FALSE(crypt.IsEncryptionAvailable());
    EXPECT_FALSE(crypt.EncryptString("text", &cipher_text));
    // Never replaced by a new key: the user decides what becomes of it.
    EXPECT_EQ(ReadFile(key_file_), c.bytes);
    // Clears the path, so the next row starts with a newly created file.
    ASSERT_EQ(unlink(key_file_.value().c_str()), 0);
  }
}

TEST_F(OsCryptTest, LinksAndFoldersAreNotKeyFiles) {
  const base::FilePath real_key = temp_dir_.GetPath().Append("real-key");
  WriteFile(real_key, std::string(OsCrypt::kKeySize, 'k'), 0600);
  // The target alone would be a good key file, so the link itself is the only reason for the
  // refusal.
  ASSERT_EQ(symlink(real_key.value().c_str(), key_file_.value().c_str()), 0);
  EXPECT_FALSE(OsCrypt(key_file_).IsEncryptionAvailable());
  ASSERT_EQ(unlink(key_file_.value().c_str()), 0);

  // A dangling link is not followed to make a key where it points.
  const base::FilePath target = temp_dir_.GetPath().Append("link-target");
  ASSERT_EQ(symlink(target.value().c_str(), key_file_.value().c_str()), 0);
  EXPECT_FALSE(OsCrypt(key_file_).IsEncryptionAvailable());
  EXPECT_NE(access(target.value().c_str(), F_OK), 0);
  ASSERT_EQ(unlink(key_file_.value().c_str()), 0);

  // Mode 0700 gives nothing to group or others, which leaves the type as the reason.
  ASSERT_EQ(mkdir(key_file_.value().c_str(), 0700), 0);
  EXPECT_FALSE(OsCrypt(key_file_).IsEncryptionAvailable());
}

TEST_F(OsCryptTest, AKeyFileOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs the superuser";
  WriteFile(key_file_, std::string(OsCrypt::kKeySize, 'k'), 0600);
  // Size and mode stay right, so only the owner differs from the user running the test.
  ASSERT_EQ(chown(key_file_.value().c_str(), 65534, 65534), 0);
  EXPECT_FALSE(OsCrypt(key_file_).IsEncryptionAvailable());
}

TEST_F(OsCryptTest, AMendedKeyFileIsTakenAtTheNextUse) {
  WriteFile(key_file_, std::string(OsCrypt::kKeySize, 'k'), 0644);
  OsCrypt crypt(key_file_);
  EXPECT_FALSE(crypt.IsEncryptionAvailable());
  ASSERT_EQ(chmod(key_file_.value().c_str(), 0600), 0);
  // The same object succeeds after the mode is mended: a refusal is not remembered, and the file
  // is looked at again on the next use.
  EXPECT_TRUE(crypt.IsEncryptionAvailable());
}

}  // namespace
}  // namespace os_crypt
