/*
 * Checks a binary record made of a 32-bit payload length followed by values padded to four bytes,
 * and the iterator that reads them back. Nothing in the record says which type comes next, so
 * reads have to follow the order of the writes. A length that doesn't fit makes a read fail, and
 * from then on that iterator fails for good. The later tests feed in broken and random records to
 * show that no read leaves the payload.
 */
#include "engine/base/values/pickle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace base {
namespace {

// The copy covers the header as well as the payload, so the layout tests can compare whole
// records.
std::vector<uint8_t> BytesOf(const Pickle& pickle) { return {pickle.data(), pickle.data() + pickle.size()}; }

// Little-endian words, the shape every record has.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t word : words) {
    // The lowest byte goes first, so 12 becomes 0C 00 00 00 whatever the machine's own byte order.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  return bytes;
}

TEST(PickleTest, RoundTripsEveryValueType) {
  Pickle pickle;
  pickle.WriteBool(true);
  pickle.WriteInt(-5);
  pickle.WriteUInt32(0xFFFFFFFFu);
  pickle.WriteInt64(std::numeric_limits<int64_t>::min());
  pickle.WriteString("");
  pickle.WriteString("abcde");
  // The length is passed because the data begins with a zero byte and would look empty as a C
  // string. WriteData stores that length in the record; WriteBytes on the next line doesn't, so
  // its reader has to know the 3.
  pickle.WriteData("\0\1\2", 3);
  pickle.WriteBytes("xyz", 3);
  pickle.WriteBool(false);

  PickleIterator it(pickle);
  bool flag = false;
  int number = 0;
  uint32_t unsigned_number = 0;
  int64_t wide = 0;
  std::string empty = "not empty", text;
  const uint8_t* data = nullptr;
  size_t length = 0;
  const uint8_t* raw = nullptr;
  ASSERT_TRUE(it.ReadBool(&flag));
  EXPECT_TRUE(flag);
  ASSERT_TRUE(it.ReadInt(&number));
  EXPECT_EQ(number, -5);
  ASSERT_TRUE(it.ReadUInt32(&unsigned_number));
  EXPECT_EQ(unsigned_number, 0xFFFFFFFFu);
  ASSERT_TRUE(it.ReadInt64(&wide));
  EXPECT_EQ(wide, std::numeric_limits<int64_t>::min());
  ASSERT_TRUE(it.ReadString(&empty));
  EXPECT_EQ(empty, "");
  ASSERT_TRUE(it.ReadString(&text));
  EXPECT_EQ(text, "abcde");
  ASSERT_TRUE(it.ReadData(&data, &length));
  // The read gives a pointer and a length, not a terminated string, so the text is built from
  // both.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), std::string("\0\1\2", 3));
  ASSERT_TRUE(it.ReadBytes(&raw, 3));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw), 3), "xyz");
  ASSERT_TRUE(it.ReadBool(&flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(it.ReachedEnd());
  // At the end of the payload another read fails.
  EXPECT_FALSE(it.ReadInt(&number));
}

TEST(PickleTest, WritesTheLengthPrefixedLayout) {
  // The archive header's two records: one holding a 32-bit value, one holding a string.
  Pickle size_record;
  size_record.WriteUInt32(12);
  EXPECT_EQ(BytesOf(size_record), Words({4, 12}));

  Pickle index_record;
  index_record.WriteString("{\"a\"}");  // 5 bytes: padded with three zeros
  // The payload is 4 bytes of length, 5 of text and 3 of padding, which makes 12. The stored
  // string length stays 5, without the padding.
  std::vector<uint8_t> expected = Words({12, 5});
  for (char c : std::string("{\"a\"}")) expected.push_back(static_cast<uint8_t>(c));
  expected.insert(expected.end(), {0, 0, 0});
  EXPECT_EQ(BytesOf(index_record), expected);
  EXPECT_EQ(index_record.payload_size(), 12u);

  Pickle wide;
  wide.WriteInt64(0x0102030405060708);
  // The low half of a 64-bit value comes first.
  EXPECT_EQ(BytesOf(wide), Words({8, 0x05060708, 0x01020304}));
}

TEST(PickleTest, ReadsRecordsFromBytes) {
  // The word 0x00636261 is stored as 61 62 63 00, that is "abc" and its padding. The payload is 4
  // + 3 + 1 = 8 bytes.
  std::vector<uint8_t> bytes = Words({8, 3, 0x00636261});  // string "abc" with one padding byte
  bytes.push_back(0xEE);                                   // after the payload: ignored
  Pickle pickle(bytes.data(), bytes.size());
  EXPECT_EQ(pickle.payload_size(), 8u);
  PickleIterator it(pickle);
  std::string text;
  ASSERT_TRUE(it.ReadString(&text));
  EXPECT_EQ(text, "abc");
  EXPECT_TRUE(it.ReachedEnd());
}

// A header that can't be right leaves an empty payload; it isn't cut down to the bytes that are
// there. The reads then fail in the ordinary way.
TEST(PickleTest, RefusesAHeaderClaimingMoreThanTheBuffer) {
  const std::vector<uint8_t> cases[] = {
      {},
      {4, 0, 0},                   // shorter than the header
      Words({8, 1}),               // claims 8, holds 4
      Words({0xFFFFFFFFu, 1, 2}),  // claims 4 GiB
      Words({0x80000000u, 7}),     // negative when read as signed
  };
  for (const std::vector<uint8_t>& bytes : cases) {
    Pickle pickle(bytes.data(), bytes.size());
    EXPECT_EQ(pickle.payload_size(), 0u);
    PickleIterator it(pickle);
    uint32_t value;
    EXPECT_FALSE(it.ReadUInt32(&value));
  }
}

// Here the record headers are sound and the length inside the payload is wrong. In the first row
// the string claims 5 bytes where 4 remain, and in the last the payload has 2 bytes where a length
// word needs 4.
TEST(PickleTest, RefusesLengthsThatDoNotFit) {
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
  };
  const Case cases[] = {
      {"string longer than the payload", Words({8, 5, 0x64636261})},
      {"huge string length", Words({8, 0x7FFFFFFF, 0})},
      {"negative string length", Words({8, 0xFFFFFFFF, 0})},
      {"length word missing", Words({0})},
      {"length word cut", {2, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pickle pickle(c.record.data(), c.record.size());
    {
      // Each kind of read gets its own iterator, since one that has failed would refuse the second
      // read whatever the data.
      PickleIterator it(pickle);
      std::string text = "untouched";
      EXPECT_FALSE(it.ReadString(&text));
      // A failed read must leave the caller's variable alone.
      EXPECT_EQ(text, "untouched");
    }
    {
      PickleIterator it(pickle);
      const uint8_t* data = nullptr;
      size_t length = 99;
      EXPECT_FALSE(it.ReadData(&data, &length));
      EXPECT_EQ(length, 99u);
    }
  }
}

TEST(PickleTest, ReadsPastThePayloadFailAndStayFailed) {
  Pickle pickle;
  pickle.WriteInt(1);
  pickle.WriteInt(2);

  PickleIterator it(pickle);
  int64_t wide;
  ASSERT_TRUE(it.ReadInt64(&wide));  // the two ints, read as one 64-bit value
  int number = 0;
  EXPECT_FALSE(it.ReadInt(&number));
  EXPECT_FALSE(it.SkipBytes(0));  // even an empty read fails once the iterator failed

  PickleIterator skipping(pickle);
  // The payload has 8 bytes, so this asks for one too many. The int read after it fails although 8
  // bytes were available, because the failure sticks.
  EXPECT_FALSE(skipping.SkipBytes(9));
  EXPECT_FALSE(skipping.ReadInt(&number));

  PickleIterator raw(pickle);
  const uint8_t* data;
  // Adding this length to an offset would wrap around and could look small, so a bounds check has
  // to withstand it.
  EXPECT_FALSE(raw.ReadBytes(&data, std::numeric_limits<size_t>::max()));

  // Only 0 and 1 are booleans.
  Pickle not_bool;
  not_bool.WriteInt(2);
  not_bool.WriteInt(1);
  PickleIterator bools(not_bool);
  bool flag;
  EXPECT_FALSE(bools.ReadBool(&flag));
  // The next value is 1, a valid boolean, but the earlier failure still counts.
  EXPECT_FALSE(bools.ReadBool(&flag));
}

TEST(PickleTest, LastStringMayLackItsPadding) {
  // Writers pad, but a record that ends right after the string's bytes still holds that string.
  std::vector<uint8_t> bytes = Words({6, 2});
  bytes.insert(bytes.end(), {'o', 'k'});
  Pickle pickle(bytes.data(), bytes.size());
  PickleIterator it(pickle);
  std::string text;
  ASSERT_TRUE(it.ReadString(&text));
  EXPECT_EQ(text, "ok");
  EXPECT_TRUE(it.ReachedEnd());
}

// Random records through every read: nothing may crash or point outside the payload. The sanitizer build turns
// an over-read into a failure.
TEST(PickleTest, RandomRecordsNeverCrashTheReader) {
  // The fixed seed gives the same records on every run, so a failure can be repeated.
  std::mt19937 random(20240521);
  auto below = [&random](uint32_t limit) { return static_cast<uint32_t>(random() % limit); };

  for (int round = 0; round < 10'000; ++round) {
    // Sizes run from 0 to 79, which includes buffers too short for a header.
    std::vector<uint8_t> bytes(below(80));
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    // Mostly plausible headers and lengths, so the reads get past the first check.
    auto put_word = [&bytes](size_t at, uint32_t word) {
      // The word is cut off at the end of the buffer.
      for (int i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
    };
    // Three times in four the header gets a length that fits: with 20 bytes it lies between 0 and
    // 16, the most that can follow a 4-byte header. Otherwise the random header stays, usually far
    // too large.
    if (bytes.size() >= 4 && below(4) != 0) put_word(0, below(static_cast<uint32_t>(bytes.size() - 3)));
    for (size_t at = 4; at + 4 <= bytes.size(); at += 4) {
      // About a quarter of the words become small lengths from 0 to 15, a quarter become values
      // that are -1 to -4 when read as signed, and the rest stay random.
      switch (below(4)) {
        case 0:
          put_word(at, below(16));
          break;
        case 1:
          put_word(at, 0xFFFFFFFFu - below(4));
          break;
        default:
          break;
      }
    }

    Pickle pickle(bytes.data(), bytes.size());
    // The header size is the lower bound because a pickle made from fewer bytes can still hold a
    // header of its own.
    ASSERT_LE(pickle.size(), std::max<size_t>(bytes.size(), Pickle::kHeaderSize));
    const uint8_t* begin = pickle.payload();
    const uint8_t* end = begin + pickle.payload_size();
    auto inside = [&](const uint8_t* data, size_t length) {
      // The pointer is checked first so that end - data can't be negative. The length is compared
      // with the room left, as data + length could run past the address range. An empty piece at
      // the very end is accepted.
      return data >= begin && data <= end && length <= static_cast<size_t>(end - data);
    };

    PickleIterator it(pickle);
    // The twelve reads share one iterator, so those after a failure also exercise its failed
    // state.
    for (int read = 0; read < 12; ++read) {
      bool flag;
      int number;
      uint32_t unsigned_number;
      int64_t wide;
      std::string text;
      std::string_view piece;
      const uint8_t* data = nullptr;
      size_t length = 0;
      switch (below(9)) {
        case 0:
          (void)it.ReadBool(&flag);
          break;
        case 1:
          (void)it.ReadInt(&number);
          break;
        case 2:
          (void)it.ReadUInt32(&unsigned_number);
          break;
        case 3:
          (void)it.ReadInt64(&wide);
          break;
        case 4:
          if (it.ReadString(&text)) {
            // The text is a copy, so its address says nothing and only its size can be checked.
            ASSERT_LE(text.size(), pickle.payload_size());
          }
          break;
        case 5:
          if (it.ReadStringPiece(&piece)) {
            // This read returns a view instead of a copy, so the view itself must lie within the
            // payload.
            ASSERT_TRUE(inside(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
          }
          break;
        case 6:
          if (it.ReadData(&data, &length)) {
            ASSERT_TRUE(inside(data, length));
          }
          break;
        case 7:
          // About one length in three is within 7 of the largest size_t, where careless arithmetic
          // would wrap; the others are 0 to 23.
          length = below(3) == 0 ? std::numeric_limits<size_t>::max() - below(8) : below(24);
          if (it.ReadBytes(&data, length)) {
            ASSERT_TRUE(inside(data, length));
          }
          break;
        case 8:
          (void)it.SkipBytes(below(3) == 0 ? std::numeric_limits<size_t>::max() : below(24));
          break;
      }
    }
  }
}

}  // namespace
}  // namespace base
