/*
 * These tests cover the framing of messages on a byte stream: a fixed header, a payload and file
 * descriptors that travel beside the bytes. Raw bytes go in through AddBytes() and descriptors
 * through AddFd(), in pieces of any size, and Next() hands out a frame once it is complete, asks
 * for more, or reports a broken stream. Most of the tests build their input with Encode() and vary
 * where the reads are cut.
 */
#include "engine/ipc/frame.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace ipc {
namespace {

// The header is written as given and is not adjusted to payload_size, so a test can announce one
// length and supply another.
std::vector<uint8_t> Encode(const FrameHeader& header, size_t payload_size) {
  std::vector<uint8_t> bytes(kFrameHeaderSize + payload_size, 'p');
  header.WriteTo(bytes.data());
  return bytes;
}

// Each call opens a new descriptor, owned by whoever takes the ScopedFD. Nothing is read from it;
// the tests only count descriptors.
base::ScopedFD DevNull() { return base::ScopedFD(open("/dev/null", O_RDONLY | O_CLOEXEC)); }

TEST(FrameTest, HeaderLayoutIsLittleEndianAnd26Bytes) {
  FrameHeader header{3, 0x11223344, 5, kFrameRequest | kFrameSync, 0x0102030405060708ull, 2};
  std::vector<uint8_t> bytes(kFrameHeaderSize);
  header.WriteTo(bytes.data());
  // Four 4-byte fields (payload length, endpoint, ordinal, flags), then the 8-byte request id and
  // the 2-byte descriptor count: 16 + 8 + 2 = 26. The second 5 is the two flags combined.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 5, 0, 0, 0, 5,
                                         0, 0, 0, 8, 7,    6,    5,    4,    3, 2, 1, 2, 0}));
  const FrameHeader read = FrameHeader::ReadFrom(bytes.data());
  EXPECT_EQ(read.endpoint, 0x11223344u);
  EXPECT_EQ(read.request_id, 0x0102030405060708ull);
  EXPECT_EQ(read.fd_count, 2);
}

TEST(FrameTest, FramesFedByteByByteComeOutWholeAndInOrder) {
  FrameReader reader;
  std::vector<uint8_t> stream;
  for (uint32_t ordinal = 1; ordinal <= 3; ++ordinal) {
    // Payloads of 10, 20 and 30 bytes make frames of 36, 46 and 56 bytes. The differing lengths
    // show a reader that loses its place between frames.
    std::vector<uint8_t> frame = Encode({ordinal * 10, 7, ordinal, 0, 0, 0}, ordinal * 10);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  std::vector<uint32_t> ordinals;
  for (uint8_t byte : stream) {
    reader.AddBytes(&byte, 1);
    Frame frame;
    // Called after every byte, so the reader is also asked while a header or a payload is only
    // partly there.
    while (reader.Next(&frame) == FrameReader::Status::kFrame) {
      EXPECT_EQ(frame.payload.size(), frame.header.ordinal * 10);
      ordinals.push_back(frame.header.ordinal);
    }
  }
  EXPECT_EQ(ordinals, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(reader.buffered(), 0u);
}

TEST(FrameTest, DescriptorsBelongToTheFrameTheyCameWith) {
  FrameReader reader;
  std::vector<uint8_t> first = Encode({0, 1, 1, 0, 0, 0}, 0);
  std::vector<uint8_t> second = Encode({0, 1, 2, 0, 0, 2}, 0);
  // One read holds the end of a frame without descriptors and the start of one with two.
  reader.AddBytes(first.data(), first.size());
  // Ten bytes end in the middle of the ordinal. The descriptor count sits in the last two header
  // bytes, so the reader has to hold both descriptors before it can know which frame announced
  // them.
  reader.AddBytes(second.data(), 10);
  reader.AddFd(DevNull());
  reader.AddFd(DevNull());
  Frame frame;
  ASSERT_EQ(reader.Next(&frame), FrameReader::Status::kFrame);
  EXPECT_TRUE(frame.fds.empty());
  EXPECT_EQ(reader.Next(&frame), FrameReader::Status::kNeedMore);
  reader.AddBytes(second.data() + 10, second.size() - 10);
  ASSERT_EQ(reader.Next(&frame), FrameReader::Status::kFrame);
  EXPECT_EQ(frame.fds.size(), 2u);
}

TEST(FrameTest, BreachesBreakTheReaderForGood) {
  // `payload` and `fds` are what is really supplied, whatever the header announces. The first case
  // supplies no payload, so its length must be refused from the header alone.
  struct Case {
    const char* name;
    FrameHeader header;
    size_t payload;
    int fds;
  } cases[] = {
      {"payload over 256 MiB", {kMaxFramePayload + 1, 1, 1, 0, 0, 0}, 0, 0},
      {"more descriptors than announced", {0, 1, 1, 0, 0, 1}, 0, 2},
      {"descriptors on a frame that announced none", {0, 1, 1, 0, 0, 0}, 0, 1},
      {"fewer descriptors than announced", {4, 1, 1, 0, 0, 2}, 4, 1},
      {"more descriptors announced than allowed", {0, 1, 1, 0, 0, kMaxFrameFds + 1}, 0, 0},
      {"unknown flag", {0, 1, 1, 1u << 20, 0, 0}, 0, 0},
  };
  for (const Case& test : cases) {
    FrameReader reader;
    std::vector<uint8_t> bytes = Encode(test.header, test.payload);
    reader.AddBytes(bytes.data(), bytes.size());
    for (int i = 0; i < test.fds; ++i) reader.AddFd(DevNull());
    Frame frame;
    FrameReader::Status status = reader.Next(&frame);
    // Some breaches may show only after a frame has been handed out, so a first kFrame is followed
    // by one more call.
    if (status == FrameReader::Status::kFrame) status = reader.Next(&frame);
    EXPECT_EQ(status, FrameReader::Status::kBroken) << test.name;
    EXPECT_FALSE(reader.error().empty()) << test.name;
    // Nothing valid is accepted afterwards.
    std::vector<uint8_t> good = Encode({0, 1, 1, 0, 0, 0}, 0);
    reader.AddBytes(good.data(), good.size());
    EXPECT_EQ(reader.Next(&frame), FrameReader::Status::kBroken) << test.name;
  }
}

// A large payload is read into a buffer of its own: whatever the reads, it comes out whole, its descriptors
// with it, and the small frame behind it after it.
TEST(FrameTest, ALargePayloadComesOutWholeWhateverTheSizeOfTheReads) {
  constexpr size_t kLarge = 3 * 1024 * 1024 + 5;
  std::vector<uint8_t> stream = Encode({kLarge, 1, 1, 0, 0, 2}, kLarge);
  // i * 7 alone repeats every 256 bytes and would make all 4096-byte blocks equal. Adding i / 4096
  // makes neighbouring blocks differ, so a swapped or repeated block is noticed.
  for (size_t i = 0; i < kLarge; ++i) stream[kFrameHeaderSize + i] = static_cast<uint8_t>(i * 7 + i / 4096);
  const std::vector<uint8_t> small = Encode({5, 1, 2, 0, 0, 0}, 5);
  stream.insert(stream.end(), small.begin(), small.end());
  // The sizes cut the 3,145,790-byte stream differently. With 4096, the last read has 62 bytes: 31
  // of the large payload and the whole small frame. With 262,147, the small frame itself is split,
  // 5 bytes and then 26.
  for (size_t read_size : {size_t{4096}, size_t{256 * 1024 + 3}, stream.size()}) {
    FrameReader reader;
    std::vector<Frame> frames;
    for (size_t offset = 0; offset < stream.size(); offset += read_size) {
      reader.AddBytes(stream.data() + offset, std::min(read_size, stream.size() - offset));
      // With the largest read size both frames are already in when the descriptors arrive. They
      // must still go to the first, which announced two.
      if (offset == 0) {
        reader.AddFd(DevNull());
        reader.AddFd(DevNull());
      }
      Frame frame;
      while (reader.Next(&frame) == FrameReader::Status::kFrame) frames.push_back(std::move(frame));
    }
    ASSERT_EQ(frames.size(), 2u) << read_size;
    EXPECT_EQ(frames[0].header.ordinal, 1u);
    EXPECT_TRUE(std::equal(frames[0].payload.begin(), frames[0].payload.end(), stream.begin() + kFrameHeaderSize,
                           stream.begin() + kFrameHeaderSize + kLarge))
        << read_size;
    EXPECT_EQ(frames[0].payload.size(), kLarge);
    EXPECT_EQ(frames[0].fds.size(), 2u);
    EXPECT_EQ(frames[1].header.ordinal, 2u);
    EXPECT_EQ(frames[1].payload.size(), 5u);
    EXPECT_TRUE(frames[1].fds.empty());
    EXPECT_EQ(reader.buffered(), 0u);
  }
}

TEST(FrameTest, ALargePayloadGetsRoomForWhatComesNotForWhatItAnnounces) {
  // On a thread of its own, where no kept buffer could hold the announced length.
  std::thread([] {
    FrameReader reader;
    // Announces the largest allowed payload but supplies 100 bytes of it.
    std::vector<uint8_t> start = Encode({kMaxFramePayload, 1, 1, 0, 0, 1}, 100);
    reader.AddBytes(start.data(), start.size());
    reader.AddFd(DevNull());
    Frame frame;
    ASSERT_EQ(reader.Next(&frame), FrameReader::Status::kNeedMore);
    // Asking for room for everything yields at most 1 MiB, so a header alone cannot make the
    // reader set aside the full announced length.
    EXPECT_LE(reader.ReserveForRead(kMaxFramePayload).size(), 1024u * 1024);
    // The header has already been consumed, so only the 100 payload bytes are subtracted.
    EXPECT_EQ(reader.BytesToCompleteFrame(), kMaxFramePayload - 100);
    // The rules for descriptors hold for a payload read into its own buffer too.
    reader.AddFd(DevNull());
    EXPECT_EQ(reader.Next(&frame), FrameReader::Status::kBroken);
  }).join();
}

}  // namespace
}  // namespace ipc
