/*
 * Cuts text into pieces at separator characters. Both public overloads run the same Split
 * template, and the TrimPiece overloads choose the kind of white space by character width. Pieces
 * are views into the input while they are cut and trimmed, and are copied into strings only when
 * kept, so the result does not depend on the input's lifetime.
 */
#include "engine/base/strings/string_split.h"

#include "engine/base/strings/string_util.h"

namespace base {
namespace {

std::string_view TrimPiece(std::string_view piece) { return TrimWhitespaceASCII(piece, TRIM_ALL); }
std::u16string_view TrimPiece(std::u16string_view piece) { return TrimWhitespace(piece, TRIM_ALL); }

template <typename String, typename View>
std::vector<String> Split(View input, View separators, WhitespaceHandling whitespace, SplitResult result_type) {
  std::vector<String> result;
  size_t start = 0;
  while (true) {
    const size_t end = input.find_first_of(separators, start);
    // After a trailing separator, start equals input.size(), which substr accepts: "a," ends with
    // an empty piece. Empty `separators` match nothing, so the whole input is one piece.
    View piece = input.substr(start, end == View::npos ? View::npos : end - start);
    if (whitespace == TRIM_WHITESPACE) piece = TrimPiece(piece);
    if (result_type == SPLIT_WANT_ALL || !piece.empty()) result.emplace_back(piece);
    if (end == View::npos) break;
    start = end + 1;
  }
  return result;
}

}  // namespace

std::vector<std::string> SplitString(std::string_view input, std::string_view separators, WhitespaceHandling whitespace,
                                     SplitResult result_type) {
  return Split<std::string>(input, separators, whitespace, result_type);
}

std::vector<std::u16string> SplitString(std::u16string_view input, std::u16string_view separators,
                                        WhitespaceHandling whitespace, SplitResult result_type) {
  return Split<std::u16string>(input, separators, whitespace, result_type);
}

}  // namespace base
