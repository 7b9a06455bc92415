#pragma once

// The image candidates of a srcset attribute, read as the HTML standard parses one: a candidate's URL runs
// to the next whitespace, commas ending it are not its own (and end the candidate), its descriptors run to
// the next comma outside parentheses. So a data: URL keeps the commas inside it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dom {

// The candidates' URLs as written, in order.
std::vector<std::string_view> SrcsetUrls(std::string_view srcset);

// `srcset` with each URL that `replace` gives a new one for written as that one, its whitespace and commas
// percent-encoded so that it stays one URL; everything else as it was.
std::string ReplaceSrcsetUrls(std::string_view srcset,
                              const std::function<std::optional<std::string>(std::string_view url)>& replace);

}  // namespace dom
