#include "engine/base/unguessable_token.h"

#include <cinttypes>
#include <cstdio>
#include <ostream>

#include "engine/base/rand_util.h"

namespace base {

UnguessableToken UnguessableToken::Create() {
  uint64_t halves[2];
  // An all-zero draw is possible in principle only; it would be the empty token, so draw again.
  do {
    RandBytes(halves, sizeof(halves));
  } while (halves[0] == 0 && halves[1] == 0);
  return UnguessableToken(halves[0], halves[1]);
}

std::optional<UnguessableToken> UnguessableToken::Deserialize(uint64_t high, uint64_t low) {
  if (high == 0 && low == 0) return std::nullopt;
  return UnguessableToken(high, low);
}

std::string UnguessableToken::ToString() const {
  char text[33];
  std::snprintf(text, sizeof(text), "%016" PRIX64 "%016" PRIX64, high_, low_);
  return text;
}

std::ostream& operator<<(std::ostream& out, const UnguessableToken& token) { return out << token.ToString(); }

}  // namespace base
