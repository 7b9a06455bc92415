#pragma once

// Conversions between UTF-8, UTF-16 and wide (UTF-32 on Linux) text.
//
// Every converter replaces each invalid sequence with U+FFFD and goes on, so the result is always valid text.
// The forms with an output pointer also say whether the input was valid. Invalid means: a broken or overlong
// UTF-8 sequence (one U+FFFD for each maximal ill-formed part), an encoded surrogate, a code point past
// U+10FFFF, or an unpaired UTF-16 surrogate. Noncharacters such as U+FFFE are valid scalar values and pass.

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t kUnicodeReplacementCharacter = 0xFFFD;

bool UTF8ToUTF16(const char* src, size_t src_len, std::u16string* output);
std::u16string UTF8ToUTF16(std::string_view utf8);

bool UTF16ToUTF8(const char16_t* src, size_t src_len, std::string* output);
std::string UTF16ToUTF8(std::u16string_view utf16);

bool WideToUTF8(const wchar_t* src, size_t src_len, std::string* output);
std::string WideToUTF8(std::wstring_view wide);

// Decodes the code point that starts at `*index` and moves `*index` past it. On an invalid sequence sets
// `*code_point` to U+FFFD, moves past the ill-formed part only (at least one byte) and returns false.
// `*index` must be below `text.size()`.
bool ReadUTF8CodePoint(std::string_view text, size_t* index, char32_t* code_point);

}  // namespace base
