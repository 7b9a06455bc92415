/*
 * Converts text by decoding its input one code point at a time and re-encoding that code point in
 * the target form. UTF-8 input goes through ReadUTF8CodePoint and then AppendUTF16, while UTF-16
 * and wide input is decoded in the loops here and goes through AppendUTF8. Ill-formed input is
 * swapped for U+FFFD during decoding, so the append helpers get valid scalar values and check
 * nothing themselves. The string-returning overloads call the pointer forms and drop the validity
 * result.
 */
#include "engine/base/strings/utf_string_conversions.h"

#include "engine/base/logging.h"

namespace base {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Needed for wide input only, where a unit can hold any 32-bit number. The UTF-8 decoder's byte
// ranges and the surrogate pairing of UTF-16 cannot produce a bad value.
bool IsValidScalarValue(char32_t code_point) {
  return code_point < 0xD800 || (code_point > 0xDFFF && code_point <= 0x10FFFF);
}

// The lead byte carries the length mark and the top bits, and each later byte carries six more.
// U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void AppendUTF8(char32_t code_point, std::string* output) {
  if (code_point < 0x80) {
    output->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    output->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    output->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    output->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    output->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    output->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    output->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    output->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    output->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    output->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

void AppendUTF16(char32_t code_point, std::u16string* output) {
  if (code_point < 0x10000) {
    output->push_back(static_cast<char16_t>(code_point));
  } else {
    // The subtraction leaves a 20-bit number, split into two halves of ten bits. U+1F600 becomes
    // 0xF600, whose halves 0x3D and 0x200 give the pair D83D DE00.
    code_point -= 0x10000;
    output->push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    output->push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
  }
}

}  // namespace

bool ReadUTF8CodePoint(std::string_view text, size_t* index, char32_t* code_point) {
  DCHECK(*index < text.size());
  const auto byte_at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte_at(*index);
  if (lead < 0x80) {
    *code_point = lead;
    ++*index;
    return true;
  }

  // The accepted range of the second byte depends on the lead byte; it is what excludes overlong forms,
  // surrogates and values past U+10FFFF.
  size_t trail_count;
  unsigned char second_min = 0x80, second_max = 0xBF;
  char32_t value;
  // C0 and C1 are left out because they could only start overlong forms of ASCII. They fall to the
  // last branch, as do stray continuation bytes and F5 to FF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail_count = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail_count = 2;
    value = lead & 0x0F;
    // After E0, a second byte below A0 would encode a value under U+0800; after ED, one above 9F
    // would encode a surrogate. The limits for F0 and F4 below likewise keep values within U+10000
    // to U+10FFFF.
    if (lead == 0xE0) second_min = 0xA0;
    if (lead == 0xED) second_max = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail_count = 3;
    value = lead & 0x07;
    if (lead == 0xF0) second_min = 0x90;
    if (lead == 0xF4) second_max = 0x8F;
  } else {
    *code_point = kUnicodeReplacementCharacter;
    ++*index;
    return false;
  }

  size_t position = *index + 1;
  for (size_t i = 0; i < trail_count; ++i, ++position) {
    // The size test comes first, so a sequence cut off by the end of the text fails without a read
    // past it. For E2 82 41 the third byte fails, `*index` stops at it, and the next call decodes
    // it as "A".
    const bool in_range = position < text.size() && IsContinuation(byte_at(position)) &&
                          (i != 0 || (byte_at(position) >= second_min && byte_at(position) <= second_max));
    if (!in_range) {
      // The ill-formed part ends before the offending byte, which starts the next sequence.
      *code_point = kUnicodeReplacementCharacter;
      *index = position;
      return false;
    }
    value = (value << 6) | (byte_at(position) & 0x3F);
  }
  *code_point = value;
  *index = position;
  return true;
}

bool UTF8ToUTF16(const char* src, size_t src_len, std::u16string* output) {
  output->clear();
  // Enough for any input: a unit of output takes at least one byte of input, and a surrogate pair
  // takes four.
  output->reserve(src_len);
  const std::string_view text(src, src_len);
  bool valid = true;
  for (size_t index = 0; index < text.size();) {
    char32_t code_point;
    valid &= ReadUTF8CodePoint(text, &index, &code_point);
    AppendUTF16(code_point, output);
  }
  return valid;
}

std::u16string UTF8ToUTF16(std::string_view utf8) {
  std::u16string result;
  UTF8ToUTF16(utf8.data(), utf8.size(), &result);
  return result;
}

bool UTF16ToUTF8(const char16_t* src, size_t src_len, std::string* output) {
  output->clear();
  // A guess between one byte per unit for ASCII and the maximum of three, so the string may still
  // grow.
  output->reserve(src_len * 3 / 2);
  bool valid = true;
  for (size_t i = 0; i < src_len; ++i) {
    const char16_t unit = src[i];
    char32_t code_point = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < src_len && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      // Reverses the split in AppendUTF16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
      // U+1F600. The extra increment then skips the low half, which would otherwise be read again
      // as unpaired.
      code_point = 0x10000 + ((unit - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      code_point = kUnicodeReplacementCharacter;
      valid = false;
    }
    AppendUTF8(code_point, output);
  }
  return valid;
}

std::string UTF16ToUTF8(std::u16string_view utf16) {
  std::string result;
  UTF16ToUTF8(utf16.data(), utf16.size(), &result);
  return result;
}

bool WideToUTF8(const wchar_t* src, size_t src_len, std::string* output) {
  static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32 on this platform");
  output->clear();
  output->reserve(src_len);
  bool valid = true;
  for (size_t i = 0; i < src_len; ++i) {
    // Where wchar_t is signed, a negative unit becomes a huge unsigned value here and fails the
    // range check.
    char32_t code_point = static_cast<char32_t>(src[i]);
    if (!IsValidScalarValue(code_point)) {
      code_point = kUnicodeReplacementCharacter;
      valid = false;
    }
    AppendUTF8(code_point, output);
  }
  return valid;
}

std::string WideToUTF8(std::wstring_view wide) {
  std::string result;
  WideToUTF8(wide.data(), wide.size(), &result);
  return result;
}

}  // namespace base
