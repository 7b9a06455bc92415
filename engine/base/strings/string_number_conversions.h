#pragma once

// Exact decimal parsing, number formatting and hexadecimal text.
//
// StringTo*() return true only when the whole input is one number in range: an optional sign ('-' or '+', for
// signed types only) followed by decimal digits, with no white space anywhere. On false `*output` still gets
// the best value that could be read, which some callers rely on:
//   "12ab" -> 12, " 12" -> 12, "" -> 0, "-" -> 0, a value out of range -> the nearest limit,
//   any sign for an unsigned type -> 0.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

bool StringToInt(std::string_view input, int* output);
bool StringToInt(std::u16string_view input, int* output);
bool StringToUint(std::string_view input, unsigned* output);
bool StringToUint(std::u16string_view input, unsigned* output);
bool StringToInt64(std::string_view input, int64_t* output);
bool StringToInt64(std::u16string_view input, int64_t* output);
bool StringToUint64(std::string_view input, uint64_t* output);
bool StringToUint64(std::u16string_view input, uint64_t* output);

// Decimal or exponent notation ("1.5", "-2e10", "inf", "nan"); no leading '+', no white space, no hexadecimal.
// Out of range gives false. On false `*output` holds the value of the longest readable prefix, or 0.
bool StringToDouble(std::string_view input, double* output);

std::string NumberToString(int value);
std::string NumberToString(unsigned value);
std::string NumberToString(long value);
std::string NumberToString(unsigned long value);
std::string NumberToString(long long value);
std::string NumberToString(unsigned long long value);
// The shortest text that reads back as the same double.
std::string NumberToString(double value);

std::u16string NumberToString16(int value);
std::u16string NumberToString16(unsigned value);
std::u16string NumberToString16(long value);
std::u16string NumberToString16(unsigned long value);
std::u16string NumberToString16(long long value);
std::u16string NumberToString16(unsigned long long value);
std::u16string NumberToString16(double value);

// Two lower-case hexadecimal digits per byte.
std::string HexEncode(const void* bytes, size_t size);
std::string HexEncode(std::string_view bytes);

// Reads pairs of hexadecimal digits (either case). False on an odd length or a non-hex character; `*output`
// then holds the bytes before the first bad pair.
bool HexStringToBytes(std::string_view input, std::vector<uint8_t>* output);

}  // namespace base
