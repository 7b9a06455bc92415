#pragma once

// A random 128-bit token for naming things across processes where guessing a name must not give access (salts,
// device handles). A default-constructed token is empty; Create() never returns an empty one.
//
//   base::UnguessableToken token = base::UnguessableToken::Create();
//   std::string text = token.ToString();   // 32 upper-case hexadecimal digits, high half first

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace base {

class UnguessableToken {
 public:
  static UnguessableToken Create();

  // Rebuilds a token from its two halves. The all-zero pair is the empty token, which no sender can hold, so it
  // is refused.
  static std::optional<UnguessableToken> Deserialize(uint64_t high, uint64_t low);

  // Empty.
  constexpr UnguessableToken() = default;

  uint64_t GetHighForSerialization() const { return high_; }
  uint64_t GetLowForSerialization() const { return low_; }

  bool is_empty() const { return high_ == 0 && low_ == 0; }
  explicit operator bool() const { return !is_empty(); }

  // 32 upper-case hexadecimal digits: the high half, then the low half.
  std::string ToString() const;

  friend bool operator==(const UnguessableToken&, const UnguessableToken&) = default;
  friend std::strong_ordering operator<=>(const UnguessableToken&, const UnguessableToken&) = default;

 private:
  constexpr UnguessableToken(uint64_t high, uint64_t low) : high_(high), low_(low) {}

  uint64_t high_ = 0;
  uint64_t low_ = 0;
};

std::ostream& operator<<(std::ostream& out, const UnguessableToken& token);

}  // namespace base

template <>
struct std::hash<base::UnguessableToken> {
  size_t operator()(const base::UnguessableToken& token) const noexcept {
    // The halves are random already; mixing them is enough.
    const uint64_t high = token.GetHighForSerialization();
    return static_cast<size_t>(high ^
                               (token.GetLowForSerialization() + 0x9E3779B97F4A7C15ull + (high << 6) + (high >> 2)));
  }
};
