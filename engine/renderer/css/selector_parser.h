#pragma once

// Reads a selector list as the Selectors grammar has it: type and universal selectors, #id, .class, attribute
// selectors with every operator and the i/s flags, the four combinators, the structural, state and logical
// pseudo-classes and the pseudo-elements after the subject. Escapes and comments are read as CSS reads them.
//
//   std::optional<css::SelectorList> list = css::ParseSelectorList(text);   // nullopt: not a valid selector
//
// The arguments of :is() and :where() are forgiving: a selector among them that does not parse drops out
// (matching nothing) instead of failing the whole list. Nothing here recurses deeper than kMaxSelectorNesting
// levels, whatever the text.

#include <optional>
#include <string_view>

#include "engine/renderer/css/selector.h"

namespace css {

std::optional<SelectorList> ParseSelectorList(std::string_view text);

}  // namespace css
