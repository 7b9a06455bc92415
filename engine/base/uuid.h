#pragma once

// Universally unique identifiers in their text form, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
//
//   std::string id = base::Uuid::GenerateRandomV4().AsLowercaseString();

#include <compare>
#include <string>
#include <string_view>

namespace base {

class Uuid {
 public:
  // A version 4 (random) identifier: "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", y one of 8, 9, a, b.
  static Uuid GenerateRandomV4();

  // Accepts the 8-4-4-4-12 form with hexadecimal digits of either case, of any version, and keeps it
  // lower-cased. Anything else (braces, missing dashes, other lengths) gives an invalid Uuid.
  static Uuid ParseCaseInsensitive(std::string_view text);

  // Invalid.
  Uuid();
  Uuid(const Uuid&);
  Uuid& operator=(const Uuid&);
  ~Uuid();

  bool is_valid() const { return !lowercase_.empty(); }

  // Empty for an invalid Uuid.
  const std::string& AsLowercaseString() const { return lowercase_; }

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend std::strong_ordering operator<=>(const Uuid&, const Uuid&) = default;

 private:
  explicit Uuid(std::string lowercase);

  std::string lowercase_;
};

}  // namespace base
