/*
 * Checks the byte format that carries call arguments: PayloadWriter appends values, and
 * PayloadReader takes them back in the same order. Descriptors and endpoints travel in lists
 * beside the bytes, so a reader needs those lists as well as the buffer. Good input must come back
 * unchanged, while malformed input must make the read return false and leave the reader failed.
 * Descriptors and endpoints can each be taken just once.
 */
#include "engine/ipc/payload.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ipc {
namespace {

TEST(PayloadTest, EveryKindRoundTrips) {
  PayloadWriter writer;
  writer.WriteBool(true);
  writer.WriteInt32(-7);
  writer.WriteUint32(0xFFFFFFFFu);
  writer.WriteInt64(std::numeric_limits<int64_t>::min());
  writer.WriteUint64(42);
  writer.WriteDouble(-0.5);
  // The length is given because the text holds a zero byte: 3 + 1 + 6 = 10. Without it the string
  // would end after "nul".
  writer.WriteString(std::string("nul\0inside", 10));
  writer.WriteString16(u"h\u00e9llo");
  const uint8_t raw[] = {0, 255, 3};
  writer.WriteBytes(raw, sizeof raw);
  writer.WriteFd(base::ScopedFD(open("/dev/null", O_RDONLY | O_CLOEXEC)));
  writer.WriteEndpoint(9);

  // Moved out, because descriptors have a single owner and the reader hands them on from this
  // list.
  std::vector<base::ScopedFD> fds = std::move(writer.fds());
  std::vector<uint32_t> endpoints = writer.endpoints();
  EXPECT_EQ(endpoints, std::vector<uint32_t>{9});
  PayloadReader reader(writer.bytes().data(), writer.bytes().size(), &fds, nullptr, &endpoints);
  bool flag = false;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  double real = 0;
  std::string text;
  std::u16string text16;
  std::vector<uint8_t> bytes;
  base::ScopedFD fd;
  uint32_t endpoint = 0;
  // The reads follow the order of the writes above, as the test relies on position alone to match
  // them. The first failure stops the chain.
  ASSERT_TRUE(reader.ReadBool(&flag) && reader.ReadInt32(&i32) && reader.ReadUint32(&u32) && reader.ReadInt64(&i64) &&
              reader.ReadUint64(&u64) && reader.ReadDouble(&real) && reader.ReadString(&text) &&
              reader.ReadString16(&text16) && reader.ReadBytes(&bytes) && reader.ReadFd(&fd) &&
              reader.ReadEndpoint(&endpoint));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(flag);
  EXPECT_EQ(i32, -7);
  EXPECT_EQ(u32, 0xFFFFFFFFu);
  EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(u64, 42u);
  EXPECT_EQ(real, -0.5);
  EXPECT_EQ(text, std::string("nul\0inside", 10));
  EXPECT_EQ(text16, u"h\u00e9llo");
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 255, 3}));
  EXPECT_TRUE(fd.is_valid());
  EXPECT_EQ(endpoint, 9u);
  // Taking endpoint 9 left a 0 in its place in the caller's list, so what remains there shows
  // which endpoints nobody took.
  EXPECT_EQ(endpoints, std::vector<uint32_t>{0}) << "taken";
}

// Little-endian layout, as the peer reads it.
TEST(PayloadTest, WireLayout) {
  PayloadWriter writer;
  writer.WriteUint32(0x01020304);
  writer.WriteString("ab");
  // The number 0x01020304 is stored lowest byte first as 4, 3, 2, 1. The string is a four-byte
  // length, 2, then its characters with no terminator.
  EXPECT_EQ(writer.bytes(), (std::vector<uint8_t>{4, 3, 2, 1, 2, 0, 0, 0, 'a', 'b'}));
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list) { return list; }

TEST(PayloadTest, HostileBytesFailWithoutReadingPastTheEnd) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // The lambdas below capture nothing, so they convert to a plain function pointer.
    bool (*read)(PayloadReader&);
  } cases[] = {
      {"bool other than 0 or 1", Bytes({2}),
       [](PayloadReader& r) {
         bool b;
         return r.ReadBool(&b);
       }},
      {"short integer", Bytes({1, 2, 3}),
       [](PayloadReader& r) {
         uint32_t v;
         return r.ReadUint32(&v);
       }},
      {"string longer than the rest", Bytes({5, 0, 0, 0, 'a'}),
       [](PayloadReader& r) {
         // The length says 5, but one byte follows.
         std::string s;
         return r.ReadString(&s);
       }},
      {"string of 4 GiB", Bytes({255, 255, 255, 255}),
       [](PayloadReader& r) {
         std::string s;
         return r.ReadString(&s);
       }},
      {"odd UTF-16 byte count", Bytes({1, 0, 0, 0, 'a'}),
       [](PayloadReader& r) {
         // A single byte follows, which cannot make a whole two-byte unit.
         std::u16string s;
         return r.ReadString16(&s);
       }},
      {"UTF-16 count that overflows when doubled", Bytes({255, 255, 255, 255, 0, 0}),
       [](PayloadReader& r) {
         // The count is 0xFFFFFFFF. Doubled in 32 bits it would wrap to 0xFFFFFFFE, so the size
         // must be checked without that wrap.
         std::u16string s;
         return r.ReadString16(&s);
       }},
      {"descriptor index without descriptors", Bytes({0, 0, 0, 0}),
       [](PayloadReader& r) {
         base::ScopedFD fd;
         return r.ReadFd(&fd);
       }},
      {"list count beyond the bytes left", Bytes({3, 0, 0, 0, 1, 1}),
       [](PayloadReader& r) {
         // The count says 3 and two bytes are left, so it is refused before anyone reserves room
         // for the list.
         uint32_t n;
         return r.ReadCount(&n, 1);
       }},
      {"a read after a failure", Bytes({9, 1}),
       [](PayloadReader& r) {
         // The 9 fails as a bool. The 1 after it would be a valid one, yet it must fail too,
         // because a failure sticks to the reader.
         bool b;
         return !r.ReadBool(&b) && r.ReadBool(&b);
       }},
  };
  for (const Case& test : cases) {
    PayloadReader reader(test.bytes.data(), test.bytes.size());
    EXPECT_FALSE(test.read(reader)) << test.name;
    EXPECT_TRUE(reader.failed()) << test.name;
    // In the bool case the bad byte was also the last one, and AtEnd is still false. A failed
    // reader does not pass for one that was fully read.
    EXPECT_FALSE(reader.AtEnd()) << test.name;
  }
}

TEST(PayloadTest, ADescriptorIsTakenOnce) {
  PayloadWriter writer;
  writer.WriteFd(base::ScopedFD(open("/dev/null", O_RDONLY | O_CLOEXEC)));
  // WriteFd put index 0 in the bytes for the first descriptor, so this makes the second ReadFd ask
  // for one that is already taken.
  writer.WriteUint32(0);  // the same index again
  std::vector<base::ScopedFD> fds = std::move(writer.fds());
  PayloadReader reader(writer.bytes().data(), writer.bytes().size(), &fds);
  base::ScopedFD first, second;
  EXPECT_TRUE(reader.ReadFd(&first));
  EXPECT_FALSE(reader.ReadFd(&second));
}

// An endpoint is read only when the frame carries it, once, in the order the frame lists them.
TEST(PayloadTest, AnEndpointIsReadOnlyAsTheFrameCarriesIt) {
  struct Case {
    const char* name;
    std::vector<uint32_t> written;
    std::vector<uint32_t> carried;
    bool reads;
  } cases[] = {{"carried, in order", {3, 5}, {3, 5}, true},        {"not carried", {3}, {}, false},
               {"another one carried", {3}, {5}, false},           {"the same one twice", {3, 3}, {3}, false},
               {"out of the listed order", {5, 3}, {3, 5}, false}, {"zero", {0}, {0}, false}};
  for (const Case& test : cases) {
    PayloadWriter writer;
    // Ids go in as plain numbers, so the bytes can name endpoints that the carried list lacks.
    for (uint32_t id : test.written) writer.WriteUint32(id);
    // A copy, since the reader changes the list as endpoints are taken.
    std::vector<uint32_t> carried = test.carried;
    PayloadReader reader(writer.bytes().data(), writer.bytes().size(), nullptr, nullptr, &carried);
    bool read = true;
    for (size_t i = 0; i < test.written.size() && read; ++i) {
      uint32_t id = 0;
      // Stops at the first refusal. With {3, 3} written and {3} carried, the first read succeeds
      // and the second fails, so the case ends as false.
      read = reader.ReadEndpoint(&id) && id == test.written[i];
    }
    EXPECT_EQ(read, test.reads) << test.name;
  }
  const uint8_t three[] = {3, 0, 0, 0};
  uint32_t id;
  EXPECT_FALSE(PayloadReader(three, sizeof three).ReadEndpoint(&id)) << "no frame to carry it";
}

}  // namespace
}  // namespace ipc
