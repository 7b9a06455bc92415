#pragma once

// What a parsed document declares for its page rather than for itself: the theme colour of its first
// <meta name="theme-color"> with a colour the CSS parser takes, and the URLs of its <link rel="icon"> elements
// (rel holding the word "icon", any case), resolved against the document's URL, in document order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/url.h"

namespace dom {
class Document;
}

namespace content {

std::optional<uint32_t> ReadThemeColor(const dom::Document& document);
std::vector<std::string> ReadIconUrls(const dom::Document& document, const net::Url& document_url);

}  // namespace content
