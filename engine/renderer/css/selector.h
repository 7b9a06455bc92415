#pragma once

// A parsed selector list, as the query members and the style cascade match it.
//
//   std::optional<css::SelectorList> list = css::ParseSelectorList("ul > li.done:not(:first-child)");
//   for (const css::ComplexSelector& selector : list->selectors)
//     if (css::MatchesComplex(selector, element, context)) ...selector.specificity...
//
// A complex selector keeps its compounds from the right: compounds[0] is the subject, and compounds[i].relation
// says how compounds[i + 1] stands to the element that compounds[i] matched (its parent, an ancestor, the
// previous sibling, an earlier sibling). Arguments of functional pseudo-classes are selector lists of their
// own, nested at most kMaxSelectorNesting deep, so that matching them never recurses without bound.

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace css {

// How deep functional pseudo-classes may nest (:is(:not(:has(...)))); a deeper selector does not parse.
inline constexpr int kMaxSelectorNesting = 32;

struct Specificity {
  uint32_t ids = 0;
  uint32_t classes = 0;
  uint32_t types = 0;
  auto operator<=>(const Specificity&) const = default;
  Specificity& operator+=(const Specificity& other) {
    ids += other.ids;
    classes += other.classes;
    types += other.types;
    return *this;
  }
};

enum class Relation { kNone, kDescendant, kChild, kNextSibling, kSubsequentSibling };

enum class AttributeOperator {
  kExists,     // [a]
  kEquals,     // [a=v]
  kIncludes,   // [a~=v]: one of its white-space separated words
  kDashMatch,  // [a|=v]: v, or v followed by "-"
  kPrefix,     // [a^=v]
  kSuffix,     // [a$=v]
  kSubstring,  // [a*=v]
};

enum class AttributeCase {
  kDefault,      // as HTML has it for the attribute: a few legacy attributes compare ASCII-case-insensitively
  kInsensitive,  // the i flag
  kSensitive,    // the s flag
};

enum class PseudoClass {
  kNot,
  kIs,
  kWhere,
  kHas,
  kNthChild,
  kNthLastChild,
  kNthOfType,
  kNthLastOfType,
  kFirstChild,
  kLastChild,
  kOnlyChild,
  kFirstOfType,
  kLastOfType,
  kOnlyOfType,
  kEmpty,
  kRoot,
  kScope,
  kChecked,
  kDisabled,
  kEnabled,
  kFocus,
  kFocusVisible,
  kFocusWithin,
  kHover,
  kActive,
  kLink,
  kAnyLink,
  kVisited,
  // The element a relative selector of :has() is anchored at; never written by a page.
  kRelativeAnchor,
};

enum class PseudoElement { kNone, kBefore, kAfter, kFirstLine, kFirstLetter, kMarker, kPlaceholder, kSelection };

struct SelectorList;

// The An+B of the :nth-*() pseudo-classes: matches the positions (from 1) a*n + b for some n >= 0.
struct NthFormula {
  int64_t a = 0;
  int64_t b = 0;
  bool Matches(int64_t position) const;
};

struct SimpleSelector {
  enum class Kind { kUniversal, kType, kId, kClass, kAttribute, kPseudoClass };
  Kind kind = Kind::kUniversal;
  // Type: the name in ASCII lower case (what an HTML element's name is compared with) and as written (for
  // elements of other namespaces). Id and class: the name. Attribute: the attribute's name in lower case and
  // as written.
  std::string name;
  std::string name_as_written;
  // Attribute selectors.
  AttributeOperator attribute_operator = AttributeOperator::kExists;
  AttributeCase attribute_case = AttributeCase::kDefault;
  std::string value;
  // Pseudo-classes: which, the An+B of :nth-*(), and the argument list of :not/:is/:where/:has and of
  // :nth-child(An+B of S) / :nth-last-child(An+B of S) (absent without "of").
  PseudoClass pseudo_class = PseudoClass::kNot;
  NthFormula nth;
  std::shared_ptr<const SelectorList> argument;
};

struct CompoundSelector {
  std::vector<SimpleSelector> simples;
  // How the next compound (to the left in the text) relates to the element this one matched; kNone for the
  // leftmost compound of a selector.
  Relation relation = Relation::kNone;
};

// What a cascade may index a rule by: the subject compound's id, else one of its classes, else its type.
// An element that lacks the key cannot match.
struct RuleKey {
  enum class Kind { kNone, kId, kClass, kType };
  Kind kind = Kind::kNone;
  // For kType, in ASCII lower case.
  std::string name;
};

struct ComplexSelector {
  // From the subject leftwards (see the header's comment).
  std::vector<CompoundSelector> compounds;
  Specificity specificity;
  // A pseudo-element after the subject compound ("li::marker"): such a selector styles that part of the
  // element, and matches no element itself.
  PseudoElement pseudo_element = PseudoElement::kNone;
  RuleKey key;
};

struct SelectorList {
  std::vector<ComplexSelector> selectors;
};

}  // namespace css
