/*
 * Checks SHA-256 against fixed digests, and checks that SHA256Hasher fed in pieces agrees with the
 * one-shot SHA256HashString(). A hasher takes its Update() calls in order and then a single
 * Finish(), after which further use ends the process.
 */
#include "engine/base/sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/base/strings/string_number_conversions.h"

namespace crypto {
namespace {

std::string Hex(const std::array<uint8_t, kSHA256Length>& digest) {
  return base::HexEncode(digest.data(), digest.size());
}

TEST(SHA256Test, KnownDigests) {
  struct Case {
    std::string input;
    const char* digest;
  };
  // SHA-256 works on 64-byte blocks. The third input has 56 bytes, which leaves too little room
  // for the padding and the 8-byte length, so a second block is needed. The million bytes run
  // through many blocks.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    // Cut to 16 characters because one input is a million long.
    SCOPED_TRACE(c.input.substr(0, 16));
    const std::string digest = SHA256HashString(c.input);
    ASSERT_EQ(digest.size(), kSHA256Length);
    EXPECT_EQ(base::HexEncode(digest), c.digest);
  }
}

TEST(SHA256Test, IncrementalEqualsOneShotAtEverySplit) {
  // The fixed seed gives the same bytes on each run, so a failing split can be repeated.
  std::mt19937 random(7);
  std::string input(300, '\0');
  for (char& c : input) c = static_cast<char>(random());
  const std::string expected = base::HexEncode(SHA256HashString(input));

  // 300 bytes span more than four blocks, and the steps of 13 and 37 put the cuts at varied
  // offsets within them. When second equals first, the middle piece is empty.
  for (size_t first = 0; first <= input.size(); first += 13) {
    for (size_t second = first; second <= input.size(); second += 37) {
      SHA256Hasher hasher;
      hasher.Update(std::string_view(input).substr(0, first));
      hasher.Update(std::string_view(input).substr(first, second - first));
      hasher.Update(std::string_view());
      hasher.Update(std::string_view(input).substr(second));
      ASSERT_EQ(Hex(hasher.Finish()), expected) << first << " " << second;
    }
  }
}

TEST(SHA256DeathTest, UseAfterFinishIsACheck) {
  SHA256Hasher hasher;
  hasher.Finish();
  EXPECT_DEATH(hasher.Update("x"), "after Finish");
  EXPECT_DEATH(hasher.Finish(), "finished twice");
}

}  // namespace
}  // namespace crypto
