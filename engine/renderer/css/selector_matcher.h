#pragma once

// Matches parsed selectors against the elements of a document's tree.
//
//   css::MatchContext context{.scope = element, .focused = focused_element};
//   if (css::MatchesSelectorList(list, candidate, context)) ...              // the query members
//   if (css::MatchesComplexSelector(rule_selector, element, context)) ...    // the cascade, rule by rule
//
// Matching walks from the subject leftwards with a stack of its own (no recursion over compounds or over the
// tree), pruned the classic way: a descendant combinator that failed for every ancestor fails the whole
// selector at once, so a deep tree costs one walk up per candidate. Only the arguments of :is(), :not(),
// :where(), :has() and :nth-*(of S) recurse, as deep as they nest (bounded when parsed).

#include "engine/renderer/css/selector.h"
#include "engine/renderer/dom/node.h"

namespace css {

// What matching needs beside the tree. Every pointer may be null.
struct MatchContext {
  // What :scope matches: the element a query member was called on; a document stands for its document
  // element; null: :scope is :root.
  const dom::Node* scope = nullptr;
  // The element that has the focus (:focus, :focus-visible; :focus-within for it and its ancestors).
  const dom::Node* focused = nullptr;
  // The element under the pointer (:hover for it and its ancestors) and the one being pressed (:active).
  const dom::Node* hovered = nullptr;
  const dom::Node* active = nullptr;
};

// Whether `element` matches the selector; a selector with a pseudo-element answers for the element whose part
// it names ("li::marker" for the li).
bool MatchesComplexSelector(const ComplexSelector& selector, const dom::Node& element, const MatchContext& context);

// Whether `element` matches one of the list's selectors, leaving out those with a pseudo-element: they name
// no element (what matches(), closest() and the query members want).
bool MatchesSelectorList(const SelectorList& list, const dom::Node& element, const MatchContext& context);

}  // namespace css
