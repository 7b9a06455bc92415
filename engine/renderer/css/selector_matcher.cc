/*
 * Decides whether an element of the document tree matches a parsed selector. Both public functions
 * turn away nodes that are not elements, then build a short-lived Matcher that holds the match
 * context and, inside :has(), the anchor element. A complex selector is tested compound by
 * compound from the subject leftwards, each compound asks its simple selectors in turn, and
 * functional pseudo-classes come back to the list matching with their argument. The free functions
 * at the top answer questions about one element from its attributes, parents and siblings. Nothing
 * here changes the tree or keeps a result between calls.
 */
#include "engine/renderer/css/selector_matcher.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/renderer/css/css_text.h"
#include "engine/renderer/dom/document.h"

namespace css {
namespace {

// Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). Bytes outside A-Z, those of non-ASCII
// characters included, pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// The attributes whose values HTML compares without regard to ASCII case when a selector gives no flag.
constexpr std::string_view kCaseInsensitiveHtmlAttributes[] = {
    "accept",   "accept-charset", "align",    "alink",      "axis",   "bgcolor",  "charset",   "checked",  "clear",
    "codetype", "color",          "compact",  "declare",    "defer",  "dir",      "direction", "disabled", "enctype",
    "face",     "frame",          "hreflang", "http-equiv", "lang",   "language", "link",      "media",    "method",
    "multiple", "nohref",         "noresize", "noshade",    "nowrap", "readonly", "rel",       "rev",      "rules",
    "scope",    "scrolling",      "selected", "shape",      "target", "text",     "type",      "valign",   "valuetype",
    "vlink",
};

bool IsHtml(const dom::Node& element) { return element.element_namespace() == dom::ElementNamespace::kHtml; }

// Null for the topmost element too, whose parent is a document and not an element, so the walks
// over ancestors end there.
const dom::Node* ParentElement(const dom::Node& node) {
  const dom::Node* parent = node.parent();
  return parent && parent->IsElement() ? parent : nullptr;
}

// Text and comments between elements are stepped over, so white space in the markup does not
// separate siblings.
const dom::Node* PreviousElement(const dom::Node& node) {
  for (const dom::Node* n = node.previous_sibling(); n; n = n->previous_sibling()) {
    if (n->IsElement()) return n;
  }
  return nullptr;
}

const dom::Node* NextElement(const dom::Node& node) {
  for (const dom::Node* n = node.next_sibling(); n; n = n->next_sibling()) {
    if (n->IsElement()) return n;
  }
  return nullptr;
}

// The namespace counts as well: an SVG "a" and an HTML "a" are different types.
bool SameType(const dom::Node& a, const dom::Node& b) {
  return a.local_name() == b.local_name() && a.element_namespace() == b.element_namespace();
}

// Whether `word` is one of the white-space separated words of `value`.
bool IncludesWord(std::string_view value, std::string_view word, bool ignore_case) {
  // A candidate word never holds white space, so a wanted word that is empty or holds some, as in
  // [class~="a b"], cannot match.
  if (word.empty() || std::any_of(word.begin(), word.end(), IsWhitespace)) return false;
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && IsWhitespace(value[i])) ++i;
    // Trailing white space leaves start at the end of the value and gives an empty candidate,
    // which the test below drops.
    const size_t start = i;
    while (i < value.size() && !IsWhitespace(value[i])) ++i;
    const std::string_view candidate = value.substr(start, i - start);
    if (!candidate.empty() && (ignore_case ? EqualsIgnoringAsciiCase(candidate, word) : candidate == word)) return true;
  }
  return false;
}

bool MatchesAttributeValue(const SimpleSelector& simple, const dom::Node& element, std::string_view value) {
  // The i flag ignores case and the s flag keeps it, for elements of any namespace. Without a flag
  // only HTML elements consult the table, whose entries are lower case like simple.name.
  bool ignore_case = simple.attribute_case == AttributeCase::kInsensitive;
  if (simple.attribute_case == AttributeCase::kDefault && IsHtml(element)) {
    ignore_case = std::find(std::begin(kCaseInsensitiveHtmlAttributes), std::end(kCaseInsensitiveHtmlAttributes),
                            simple.name) != std::end(kCaseInsensitiveHtmlAttributes);
  }
  auto equal = [&](std::string_view a, std::string_view b) {
    return ignore_case ? EqualsIgnoringAsciiCase(a, b) : a == b;
  };
  const std::string_view wanted = simple.value;
  switch (simple.attribute_operator) {
    case AttributeOperator::kExists:
      return true;
    case AttributeOperator::kEquals:
      return equal(value, wanted);
    case AttributeOperator::kIncludes:
      return IncludesWord(value, wanted, ignore_case);
    case AttributeOperator::kDashMatch:
      // With "en" wanted, "en-US" matches: it is longer, has '-' at index 2 and starts with "en".
      // "english" fails, having 'g' there. The size test keeps that index inside the value.
      return equal(value, wanted) || (value.size() > wanted.size() && value[wanted.size()] == '-' &&
                                      equal(value.substr(0, wanted.size()), wanted));
    case AttributeOperator::kPrefix:
      return !wanted.empty() && value.size() >= wanted.size() && equal(value.substr(0, wanted.size()), wanted);
    // The size test must come before the subtraction, which would wrap around for a value shorter
    // than the wanted text. An empty wanted text is refused here, as for prefix and substring,
    // since it would otherwise fit every value.
    case AttributeOperator::kSuffix:
      return !wanted.empty() && value.size() >= wanted.size() &&
             equal(value.substr(value.size() - wanted.size()), wanted);
    case AttributeOperator::kSubstring:
      if (wanted.empty() || value.size() < wanted.size()) return false;
      for (size_t i = 0; i + wanted.size() <= value.size(); ++i) {
        if (equal(value.substr(i, wanted.size()), wanted)) return true;
      }
      return false;
  }
  return false;
}

bool MatchesAttribute(const SimpleSelector& simple, const dom::Node& element) {
  // A null pointer means that the attribute is absent. An attribute with an empty value is still
  // present, so [a] matches it.
  const std::string* value = element.GetAttribute(IsHtml(element) ? simple.name : simple.name_as_written);
  return value && MatchesAttributeValue(simple, element, *value);
}

// Asked before both :disabled and :enabled, so that an element which is no such control, a div for
// instance, matches neither of them.
bool CanBeDisabled(const dom::Node& element) {
  if (!IsHtml(element)) return false;
  const std::string& name = element.local_name();
  return name == "button" || name == "input" || name == "select" || name == "textarea" || name == "optgroup" ||
         name == "option" || name == "fieldset";
}

// A control is disabled by its own attribute, an option by its option group's too, and a control of a
// disabled field set unless it sits in that field set's first legend.
bool IsDisabledControl(const dom::Node& element) {
  // The attribute's presence decides, whatever its value: disabled="false" disables too.
  if (element.GetAttribute("disabled")) return true;
  const dom::Node* parent = ParentElement(element);
  if (element.IsHtmlElement("option") && parent && parent->IsHtmlElement("optgroup") &&
      parent->GetAttribute("disabled")) {
    return true;
  }
  // Field sets are not consulted for options and option groups, so the walk below is left to the
  // other controls.
  if (element.IsHtmlElement("optgroup") || element.IsHtmlElement("option")) return false;
  // Trails one step behind ancestor, so it is the child of ancestor that holds the element, or the
  // element itself. For an input in a legend of a field set, child is the legend once ancestor is
  // the field set.
  const dom::Node* child = &element;
  for (const dom::Node* ancestor = parent; ancestor; child = ancestor, ancestor = ParentElement(*ancestor)) {
    if (!ancestor->IsHtmlElement("fieldset") || !ancestor->GetAttribute("disabled")) continue;
    const dom::Node* first_legend = nullptr;
    for (const dom::Node* n = ancestor->first_child(); n && !first_legend; n = n->next_sibling()) {
      if (n->IsHtmlElement("legend")) first_legend = n;
    }
    // Without a legend first_legend is null and differs from child, so the control is disabled.
    // Sitting in the first legend excuses it from this field set only: the walk goes on, and a
    // disabled field set further out can still disable it.
    if (child != first_legend) return true;
  }
  return false;
}

// An input counts only when its type is checkbox or radio, in any letter case; without a type
// attribute it is not checked.
bool IsChecked(const dom::Node& element) {
  if (element.IsHtmlElement("input")) {
    const std::string* type = element.GetAttribute("type");
    if (!type || !(EqualsIgnoringAsciiCase(*type, "checkbox") || EqualsIgnoringAsciiCase(*type, "radio"))) return false;
    return element.GetAttribute("checked") != nullptr;
  }
  return element.IsHtmlElement("option") && element.GetAttribute("selected");
}

// Comments and zero-length text nodes leave an element empty, but a text node with a single space
// does not.
bool IsEmpty(const dom::Node& element) {
  for (const dom::Node* n = element.first_child(); n; n = n->next_sibling()) {
    if (n->IsElement()) return false;
    if (n->type() == dom::NodeType::kText && !n->data().empty()) return false;
  }
  return true;
}

// The presence of href is enough, so an empty href still makes a link.
bool IsLink(const dom::Node& element) {
  return (element.IsHtmlElement("a") || element.IsHtmlElement("area")) && element.GetAttribute("href");
}

class Matcher {
 public:
  Matcher(const MatchContext& context, const dom::Node* anchor) : context_(context), anchor_(anchor) {}

  // The selectors are alternatives and the first match ends the search. An empty list matches
  // nothing, which makes :not() of it match every element.
  bool MatchesList(const SelectorList& list, const dom::Node& element) const {
    for (const ComplexSelector& selector : list.selectors) {
      if (selector.pseudo_element == PseudoElement::kNone && Matches(selector, element)) return true;
    }
    return false;
  }

  // The classic right-to-left walk: each compound's element is tried against the next compound's candidates
  // (the parent, the ancestors, the previous sibling, the earlier siblings), on a stack of its own.
  bool Matches(const ComplexSelector& selector, const dom::Node& subject) const {
    // A failure says how much is still worth trying. kFailsLocally: this candidate does not fit,
    // another may. kFailsAllSiblings: the earlier siblings ran out, so only a different ancestor
    // can help. kFailsCompletely: the ancestors ran out, and those of any higher candidate would
    // run out too.
    enum class Result { kMatches, kFailsLocally, kFailsAllSiblings, kFailsCompletely };
    struct Frame {
      size_t index;            // the compound whose element this frame tries the next compound's candidates for
      const dom::Node* tried;  // the candidate being tried for compounds[index + 1]
    };
    // The selector must have at least one compound, as compounds[0] is read without a check.
    const std::vector<CompoundSelector>& compounds = selector.compounds;
    std::vector<Frame> frames;
    size_t index = 0;
    const dom::Node* element = &subject;
    // At the top of this loop frames.size() equals index: one frame for each compound to the right
    // that already has its element.
    for (;;) {
      Result result;
      if (!MatchesCompound(compounds[index], *element)) {
        result = Result::kFailsLocally;
      } else if (index + 1 == compounds.size()) {
        result = Result::kMatches;
      } else {
        const Relation relation = compounds[index].relation;
        const dom::Node* first = relation == Relation::kDescendant || relation == Relation::kChild
                                     ? ParentElement(*element)
                                     : PreviousElement(*element);
        if (first) {
          frames.push_back({index, first});
          ++index;
          element = first;
          continue;
        }
        // No candidate exists at all: a missing parent rules out every higher start as well, a
        // missing previous sibling only the siblings.
        result = relation == Relation::kDescendant || relation == Relation::kChild ? Result::kFailsCompletely
                                                                                   : Result::kFailsAllSiblings;
      }
      // Hand the result back to the frames, until one has another candidate to try.
      for (;;) {
        // With no frame left the result is the subject's own, and only kMatches counts as success.
        if (frames.empty()) return result == Result::kMatches;
        Frame& frame = frames.back();
        const Relation relation = compounds[frame.index].relation;
        // For "a > b c" in a > b > b > c, the inner b fits, but its parent is not an a and fails
        // locally. The child frame has just one candidate and is popped; the descendant frame
        // moves on to the outer b, whose parent is the a. After kMatches no frame tries again, so
        // all are popped and the answer is true.
        const bool try_next =
            (relation == Relation::kDescendant && result != Result::kMatches && result != Result::kFailsCompletely) ||
            (relation == Relation::kSubsequentSibling && result == Result::kFailsLocally);
        if (try_next) {
          const dom::Node* next =
              relation == Relation::kDescendant ? ParentElement(*frame.tried) : PreviousElement(*frame.tried);
          if (next) {
            // The frame stays on the stack with its new candidate, and the same compound is tested
            // again. The break leaves only the inner loop.
            frame.tried = next;
            index = frame.index + 1;
            element = next;
            break;
          }
          // Running out of candidates replaces the local failure with a stronger one, so that the
          // frames below do not retry in vain.
          result = relation == Relation::kDescendant ? Result::kFailsCompletely : Result::kFailsAllSiblings;
        }
        frames.pop_back();
      }
    }
  }

 private:
  bool MatchesCompound(const CompoundSelector& compound, const dom::Node& element) const {
    for (const SimpleSelector& simple : compound.simples) {
      if (!MatchesSimple(simple, element)) return false;
    }
    return true;
  }

  bool MatchesSimple(const SimpleSelector& simple, const dom::Node& element) const {
    switch (simple.kind) {
      case SimpleSelector::Kind::kUniversal:
        return true;
      case SimpleSelector::Kind::kType:
        return element.local_name() == (IsHtml(element) ? simple.name : simple.name_as_written);
      // Ids and classes compare exactly, letter case included, in every namespace.
      case SimpleSelector::Kind::kId: {
        const std::string* id = element.GetAttribute("id");
        return id && *id == simple.name;
      }
      case SimpleSelector::Kind::kClass: {
        const std::string* classes = element.GetAttribute("class");
        if (!classes) return false;
        return IncludesWord(*classes, simple.name, false);
      }
      case SimpleSelector::Kind::kAttribute:
        return MatchesAttribute(simple, element);
      case SimpleSelector::Kind::kPseudoClass:
        return MatchesPseudoClass(simple, element);
    }
    return false;
  }

  // The element's position among its siblings (from 1), counting those the filter takes.
  template <typename Step, typename Filter>
  static int64_t Position(const dom::Node& element, Step step, Filter filter) {
    // Starts at 1 for the element itself, which the filter is not asked about. Stepping backwards
    // counts from the first sibling, stepping forwards from the last: with one element after it,
    // an element is at 2 from the end.
    int64_t position = 1;
    for (const dom::Node* n = step(element); n; n = step(*n)) {
      if (filter(*n)) ++position;
    }
    return position;
  }

  bool MatchesNth(const SimpleSelector& simple, const dom::Node& element) const {
    // Positions count among siblings; an element without a parent has none.
    if (!element.parent()) return false;
    const bool from_end =
        simple.pseudo_class == PseudoClass::kNthLastChild || simple.pseudo_class == PseudoClass::kNthLastOfType;
    const bool of_type =
        simple.pseudo_class == PseudoClass::kNthOfType || simple.pseudo_class == PseudoClass::kNthLastOfType;
    // Position counts the element unasked, so it has to match the "of" list itself first. For
    // :nth-child(2 of .x) among .x, p, .x the third element is at position 2, as the p is not
    // counted.
    if (simple.argument && !MatchesList(*simple.argument, element)) return false;
    auto filter = [&](const dom::Node& sibling) {
      if (of_type) return SameType(sibling, element);
      return !simple.argument || MatchesList(*simple.argument, sibling);
    };
    const int64_t position =
        from_end ? Position(element, NextElement, filter) : Position(element, PreviousElement, filter);
    return simple.nth.Matches(position);
  }

  // Works backwards: every element that could be the subject of the argument is tried, and its
  // leftward walk must arrive at the anchor. For ul:has(> li.x) each li.x below the ul is tried,
  // and matches if its parent is that very ul. A nested :has() builds a Matcher with an anchor of
  // its own.
  bool MatchesHas(const SelectorList& relative, const dom::Node& element) const {
    Matcher anchored(context_, &element);
    auto matches_within = [&](const ComplexSelector& selector, const dom::Node& root, bool include_root) {
      for (const dom::Node* n = include_root ? &root : dom::NextInPreOrder(&root, &root); n;
           n = dom::NextInPreOrder(n, &root)) {
        if (n->IsElement() && anchored.Matches(selector, *n)) return true;
      }
      return false;
    };
    // Each selector needs at least two compounds, the last being the anchor's, or the index below
    // wraps around. For :has(> a b) they are b, a and the anchor, and compounds[1] holds the child
    // relation.
    for (const ComplexSelector& selector : relative.selectors) {
      // The relation of the leftmost written compound to the anchor: below it, or beside it (a later sibling
      // or one of that sibling's descendants).
      const Relation leading = selector.compounds[selector.compounds.size() - 2].relation;
      // A leading child relation also searches the whole subtree, because the subject may lie
      // deeper than the child: in "> a b" the b can be anywhere below the a.
      if (leading == Relation::kDescendant || leading == Relation::kChild) {
        if (matches_within(selector, element, false)) return true;
        continue;
      }
      // All later siblings are tried even for a leading "+"; the walk back to the anchor rejects
      // those that do not follow from the adjacent one. Text nodes among them are passed over in
      // matches_within.
      for (const dom::Node* sibling = element.next_sibling(); sibling; sibling = sibling->next_sibling()) {
        if (matches_within(selector, *sibling, true)) return true;
      }
    }
    return false;
  }

  // :not, :is, :where and :has dereference their argument unchecked, so a selector of these kinds
  // must carry one. Only the :nth-*() kinds may go without.
  bool MatchesPseudoClass(const SimpleSelector& simple, const dom::Node& element) const {
    switch (simple.pseudo_class) {
      case PseudoClass::kNot:
        return !MatchesList(*simple.argument, element);
      case PseudoClass::kIs:
      case PseudoClass::kWhere:
        return MatchesList(*simple.argument, element);
      case PseudoClass::kHas:
        return MatchesHas(*simple.argument, element);
      case PseudoClass::kNthChild:
      case PseudoClass::kNthLastChild:
      case PseudoClass::kNthOfType:
      case PseudoClass::kNthLastOfType:
        return MatchesNth(simple, element);
      case PseudoClass::kFirstChild:
        // Any parent will do, a document included, so the document's topmost element can be a
        // first child, while the top of a detached tree cannot.
        return element.parent() && !PreviousElement(element);
      case PseudoClass::kLastChild:
        return element.parent() && !NextElement(element);
      case PseudoClass::kOnlyChild:
        return element.parent() && !PreviousElement(element) && !NextElement(element);
      case PseudoClass::kFirstOfType:
      case PseudoClass::kLastOfType:
      case PseudoClass::kOnlyOfType: {
        if (!element.parent()) return false;
        auto same = [&](const dom::Node& sibling) { return SameType(sibling, element); };
        // Position 1 means that no sibling of the same type lies on that side.
        const bool first = Position(element, PreviousElement, same) == 1;
        const bool last = Position(element, NextElement, same) == 1;
        if (simple.pseudo_class == PseudoClass::kFirstOfType) return first;
        if (simple.pseudo_class == PseudoClass::kLastOfType) return last;
        return first && last;
      }
      case PseudoClass::kEmpty:
        return IsEmpty(element);
      case PseudoClass::kRoot:
        // The parent has to be the document itself, so the top element of a detached tree is no
        // root.
        return element.parent() && element.parent()->type() == dom::NodeType::kDocument;
      case PseudoClass::kScope: {
        const dom::Node* scope = context_.scope;
        if (!scope || scope->type() == dom::NodeType::kDocument)
          return &element == element.document().document_element();
        return &element == scope;
      }
      case PseudoClass::kChecked:
        return IsChecked(element);
      case PseudoClass::kDisabled:
        return CanBeDisabled(element) && IsDisabledControl(element);
      case PseudoClass::kEnabled:
        return CanBeDisabled(element) && !IsDisabledControl(element);
      case PseudoClass::kFocus:
      case PseudoClass::kFocusVisible:
        return &element == context_.focused;
      case PseudoClass::kFocusWithin:
        // The null test comes first because the pointer is dereferenced; with nothing focused, no
        // element matches.
        return context_.focused && element.IsInclusiveAncestorOf(*context_.focused);
      case PseudoClass::kHover:
        return context_.hovered && element.IsInclusiveAncestorOf(*context_.hovered);
      case PseudoClass::kActive:
        return context_.active && element.IsInclusiveAncestorOf(*context_.active);
      case PseudoClass::kLink:
      case PseudoClass::kAnyLink:
        return IsLink(element);
      case PseudoClass::kVisited:
        // No history of visits is kept; every link is unvisited.
        return false;
      case PseudoClass::kRelativeAnchor:
        // Compares identity, not likeness. Outside :has() anchor_ is null and this matches
        // nothing; an :is() or :not() within the argument uses the same Matcher and so keeps the
        // anchor.
        return &element == anchor_;
    }
    return false;
  }

  // Held by reference, so the context must outlive the Matcher, as it does in the calls below,
  // where the Matcher lasts for one expression.
  const MatchContext& context_;
  // The element a :has() argument is matched from.
  const dom::Node* anchor_;
};

}  // namespace

// Matches does not look at pseudo_element, so a caller has to read it from the selector to know
// which part is meant.
bool MatchesComplexSelector(const ComplexSelector& selector, const dom::Node& element, const MatchContext& context) {
  return element.IsElement() && Matcher(context, nullptr).Matches(selector, element);
}

// Tells only that some selector matched, not which; a caller that needs the specificity goes
// through the selectors one by one.
bool MatchesSelectorList(const SelectorList& list, const dom::Node& element, const MatchContext& context) {
  return element.IsElement() && Matcher(context, nullptr).MatchesList(list, element);
}

}  // namespace css
