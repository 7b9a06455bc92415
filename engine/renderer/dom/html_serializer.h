#pragma once

// A document, or an element's subtree, written back as HTML text the way the HTML standard serializes a
// fragment: void elements without end tags, the text of script, style and the other raw-text elements as it
// is, other text and attribute values escaped. The walk keeps no recursion, so depth costs no stack.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dom {

class Document;
class Node;

// Given an attribute (name, value) of an element, the value to write instead, or nullopt to keep it.
using AttributeRewriter = std::function<std::optional<std::string>(std::string_view name, std::string_view value)>;
// Given a text of a style element, the text to write instead, or nullopt to keep it.
using StyleTextRewriter = std::function<std::optional<std::string>(std::string_view text)>;

std::string SerializeDocument(const Document& document, const AttributeRewriter& rewrite = {},
                              const StyleTextRewriter& rewrite_style = {});
// `node` itself included.
std::string SerializeNode(const Node& node, const AttributeRewriter& rewrite = {},
                          const StyleTextRewriter& rewrite_style = {});

}  // namespace dom
