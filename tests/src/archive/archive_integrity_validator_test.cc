#include "src/archive/archive_integrity_validator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/files/file.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "tests/support/archive_test_util.h"

namespace archive {
namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string Content(size_t size) {
  std::string content(size, '\0');
  for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + (i * 7) % 26);
  return content;
}

// The entry lies in a file behind some other bytes, as in an archive, so that positions are absolute.
class ArchiveIntegrityValidatorTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kEntryStart = 100;

  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
  }

  // Writes `on_disk` as the entry's bytes and returns a validator for `content`'s record.
  std::unique_ptr<ArchiveIntegrityValidator> Validator(std::string_view content, uint32_t block_size,
                                                       std::string_view on_disk) {
    return ValidatorFor(testing_support::MakeIntegrityRecord(content, block_size), on_disk);
  }
  std::unique_ptr<ArchiveIntegrityValidator> ValidatorFor(IntegrityRecord record, std::string_view on_disk) {
    const base::FilePath path = temp_dir_.GetPath().Append("app.pelk");
    EXPECT_TRUE(base::WriteFile(path, std::string(kEntryStart, 'H') + std::string(on_disk)));
    return std::make_unique<ArchiveIntegrityValidator>(std::move(record),
                                                       base::File(path, base::File::FLAG_OPEN | base::File::FLAG_READ));
  }

  // Streams bytes [from, to) of `content` in chunks as a loader would: the bytes from the start of the first
  // block to `from` first, then the window.
  static void Stream(ArchiveIntegrityValidator& validator, std::string_view content, uint32_t block_size, size_t from,
                     size_t to, size_t chunk) {
    const size_t block = from / block_size;
    validator.StartAtBlock(static_cast<int32_t>(block));
    const size_t lead_in = from - block * block_size;
    validator.OnBytesRead(Bytes(content.substr(block * block_size, lead_in)));
    validator.SetReadWindow(kEntryStart + from, lead_in, kEntryStart + content.size());
    for (size_t at = from; at < to; at += chunk) {
      validator.OnBytesRead(Bytes(content.substr(at, std::min(chunk, to - at))));
    }
    validator.OnReadingDone();
  }

  base::ScopedTempDir temp_dir_;
};

TEST_F(ArchiveIntegrityValidatorTest, IntactStreamsPass) {
  const struct {
    const char* name;
    size_t size;
    uint32_t block_size;
    size_t from;
    size_t to;
    size_t chunk;
  } cases[] = {
      {"empty entry, one digest of nothing", 0, 16, 0, 0, 1},
      {"smaller than a block", 10, 16, 0, 10, 3},
      {"exact multiple of the block size", 64, 16, 0, 64, 16},
      {"exact multiple, odd chunks", 64, 16, 0, 64, 7},
      {"one chunk across every block", 70, 16, 0, 70, 70},
      {"last block shorter", 70, 16, 0, 70, 5},
      {"range ending inside block 2", 70, 16, 0, 40, 6},
      {"range ending inside the short last block", 70, 16, 0, 66, 6},
      {"range starting inside block 1", 70, 16, 20, 70, 4},
      {"range inside one block", 70, 16, 35, 41, 2},
      {"range ending on a block boundary", 70, 16, 0, 32, 8},
      {"range of one byte at the end", 70, 16, 69, 70, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = Content(c.size);
    auto validator = Validator(content, c.block_size, content);
    Stream(*validator, content, c.block_size, c.from, c.to, c.chunk);
  }
}

// Every changed byte is found when its block completes: in the stream, or, for bytes after the end of a range,
// when the rest of the last block is read from the file.
TEST_F(ArchiveIntegrityValidatorTest, AChangedByteInAnyBlockStopsTheProcess) {
  const std::string content = Content(70);
  for (size_t changed : {0u, 15u, 16u, 40u, 63u, 64u, 69u}) {
    SCOPED_TRACE(changed);
    std::string tampered = content;
    tampered[changed] ^= 1;
    const std::string block = "block " + std::to_string(changed / 16) + " does not match";
    EXPECT_DEATH(Stream(*Validator(content, 16, tampered), tampered, 16, 0, 70, 5), block);
  }
  // The streamed bytes are intact but the tail of block 2, beyond the range, was changed on the disk.
  std::string tail_changed = content;
  tail_changed[45] ^= 1;
  EXPECT_DEATH(Stream(*Validator(content, 16, tail_changed), content, 16, 0, 40, 8), "block 2 does not match");
  // A range that starts inside block 1 still checks block 1 from its start.
  std::string lead_changed = content;
  lead_changed[17] ^= 1;
  EXPECT_DEATH(Stream(*Validator(content, 16, lead_changed), lead_changed, 16, 20, 70, 8), "block 1 does not match");
}

// An entry smaller than one block completes no block while it streams: the end of reading must check it.
TEST_F(ArchiveIntegrityValidatorTest, ASmallEntryIsCheckedWhenReadingEnds) {
  const std::string content = "short";
  std::string tampered = content;
  tampered[2] = 'X';
  auto validator = Validator(content, 4096, tampered);
  validator->SetReadWindow(kEntryStart, 0, kEntryStart + content.size());
  validator->OnBytesRead(Bytes(tampered));  // nothing is decided yet
  EXPECT_DEATH(validator->OnReadingDone(), "block 0 does not match");

  // An empty entry whose record does not hold the digest of nothing.
  IntegrityRecord record = testing_support::MakeIntegrityRecord("", 16);
  record.block_digests[0] = testing_support::MakeIntegrityRecord("x", 16).block_digests[0];
  auto empty = ValidatorFor(record, "");
  empty->SetReadWindow(kEntryStart, 0, kEntryStart);
  EXPECT_DEATH(empty->OnReadingDone(), "block 0 does not match");
}

TEST_F(ArchiveIntegrityValidatorTest, DataBeyondTheListedBlocksStopsTheProcess) {
  const std::string content = Content(40);
  IntegrityRecord too_few = testing_support::MakeIntegrityRecord(content, 16);
  too_few.block_digests.pop_back();  // blocks 0 and 1 listed, the content needs 3
  auto validator = ValidatorFor(too_few, content);
  validator->SetReadWindow(kEntryStart, 0, kEntryStart + content.size());
  validator->OnBytesRead(Bytes(content.substr(0, 32)));  // two complete, matching blocks
  EXPECT_DEATH(validator->OnBytesRead(Bytes(content.substr(32, 1))), "more data than its integrity record covers");

  // An entry of whole blocks whose record lists one more fails at the end, at the block that is not there.
  const std::string whole_blocks = content.substr(0, 32);
  IntegrityRecord too_many = testing_support::MakeIntegrityRecord(whole_blocks, 16);
  too_many.block_digests.push_back(too_many.block_digests.back());
  EXPECT_DEATH(Stream(*ValidatorFor(too_many, whole_blocks), whole_blocks, 16, 0, 32, 16), "block 2 does not match");
}

TEST_F(ArchiveIntegrityValidatorTest, ATailThatCannotBeReadStopsTheProcess) {
  const std::string content = Content(40);
  // The file ends inside the block that the stream stopped in.
  EXPECT_DEATH(Stream(*Validator(content, 16, content.substr(0, 28)), content, 16, 0, 20, 4),
               "cannot read the rest of an archive block");
  auto without_file =
      std::make_unique<ArchiveIntegrityValidator>(testing_support::MakeIntegrityRecord(content, 16), base::File());
  without_file->SetReadWindow(kEntryStart, 0, kEntryStart + content.size());
  without_file->OnBytesRead(Bytes(content.substr(0, 20)));
  EXPECT_DEATH(without_file->OnReadingDone(), "cannot read the rest of an archive block");
}

TEST_F(ArchiveIntegrityValidatorTest, AStreamWithoutAUsableWindowStopsTheProcess) {
  const std::string content = Content(20);
  auto no_window = Validator(content, 16, content);
  no_window->OnBytesRead(Bytes(content));
  EXPECT_DEATH(no_window->OnReadingDone(), "without a read window");

  auto overfull = Validator(content, 16, content);
  overfull->SetReadWindow(kEntryStart, 0, kEntryStart + 10);  // the window holds fewer bytes than were given
  overfull->OnBytesRead(Bytes(content));
  EXPECT_DEATH(overfull->OnReadingDone(), "more bytes than its read window holds");

  auto finished = Validator(content, 16, content);
  Stream(*finished, content, 16, 0, 20, 20);
  EXPECT_DEATH(finished->OnBytesRead(Bytes("x")), "after the end of reading");
}

}  // namespace
}  // namespace archive

namespace archive {
namespace {

TEST(VerifyContentOrAbortTest, ReturnsOnlyForTheExactLowerCaseDigest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const IntegrityRecord record = testing_support::MakeIntegrityRecord("content", 16);
  VerifyContentOrAbort(std::string_view("content"), record);

  EXPECT_DEATH(VerifyContentOrAbort(std::string_view("Content"), record),
               "expected " + record.whole_digest + ", computed " + Sha256Hex(std::string_view("Content")));
  IntegrityRecord upper_case = record;
  std::transform(upper_case.whole_digest.begin(), upper_case.whole_digest.end(), upper_case.whole_digest.begin(),
                 [](char c) { return static_cast<char>(std::toupper(c)); });
  EXPECT_DEATH(VerifyContentOrAbort(std::string_view("content"), upper_case), "does not match");
  IntegrityRecord none = record;
  none.kind = DigestKind::kNone;
  EXPECT_DEATH(VerifyContentOrAbort(std::string_view("content"), none), "unsupported algorithm");
}

}  // namespace
}  // namespace archive
