/*
 * Computes an element's style by the CSS cascade. The constructor flattens the sheets into rules_,
 * one entry per selector, and files each entry's index under an id, class, type or universal
 * bucket. ComputeStyle gathers the buckets the element could fall in, runs the full match on those
 * candidates, sorts their declarations from weakest to strongest and applies them in that order,
 * so that later ones override earlier ones.
 */
#include "engine/renderer/css/style_resolver.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/base/strings/string_util.h"
#include "engine/renderer/css/css_text.h"
#include "engine/renderer/css/selector_parser.h"
#include "engine/renderer/css/user_agent_sheet.h"
#include "engine/ui/layout/box.h"

namespace css {

namespace {

// Parsed on first use and then shared by every resolver; initialisation of a local static is
// thread-safe.
const StyleSheet& UserAgentSheet() {
  static const StyleSheet sheet = ParseStyleSheet(UserAgentStyleSheetText());
  return sheet;
}

// Cascade levels from weakest to strongest: normal declarations by origin, then important ones reversed.
int LevelOf(CascadeOrigin origin, bool important) {
  const int rank = static_cast<int>(origin);
  return important ? 5 - rank : rank;
}

// The pointer leads into a rule's shared declarations or into the inline ones parsed in
// ComputeStyle; neither vector may change while entries are in use.
struct Applicable {
  int level;
  Specificity specificity;
  size_t order;
  const Declaration* declaration;
};

// Applied before the others: what em lengths and currentColor count from.
bool AppliesFirst(std::string_view property) {
  return property == "font-size" || property == "font" || property == "color";
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    i = SkipWhitespace(text, i);
    size_t end = i;
    while (end < text.size() && !IsWhitespace(text[end])) ++end;
    if (end > i) words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

}  // namespace

StyleResolver::StyleResolver(const std::vector<SheetSource>& sheets, const MediaEnvironment& media,
                             const LengthEnvironment& lengths)
    : lengths_(lengths) {
  AddSheet(UserAgentSheet(), CascadeOrigin::kUserAgent, media);
  for (const SheetSource& source : sheets) AddSheet(*source.sheet, source.origin, media);
}

StyleResolver::~StyleResolver() = default;

void StyleResolver::AddSheet(const StyleSheet& sheet, CascadeOrigin origin, const MediaEnvironment& media) {
  for (const StyleRule& rule : sheet.rules) {
    // Media is settled here, once, so a resolver holds just the rules that matched the environment
    // it was built with.
    if (!MatchesMediaQueryList(rule.media, media)) continue;
    std::optional<SelectorList> list = ParseSelectorList(rule.selector_text);
    // One selector that does not parse drops the whole rule, its valid selectors included.
    if (!list) continue;
    // Shared by the entries of one rule: "h1, h2, h3" makes three entries and one copy of the
    // declarations.
    auto declarations = std::make_shared<const std::vector<Declaration>>(rule.declarations);
    for (ComplexSelector& selector : list->selectors) {
      // A rule such as p::before must not style the p itself.
      if (selector.pseudo_element != PseudoElement::kNone) continue;
      const size_t index = rules_.size();
      // Copied before the next statement moves the selector away.
      const RuleKey key = selector.key;
      rules_.push_back({std::move(selector), declarations, origin, index});
      switch (key.kind) {
        case RuleKey::Kind::kId:
          by_id_[key.name].push_back(index);
          break;
        case RuleKey::Kind::kClass:
          by_class_[key.name].push_back(index);
          break;
        case RuleKey::Kind::kType:
          by_type_[key.name].push_back(index);
          break;
        case RuleKey::Kind::kNone:
          universal_.push_back(index);
          break;
      }
    }
  }
}

void StyleResolver::AddCandidates(const std::vector<size_t>* rules, std::vector<size_t>& candidates) const {
  if (rules) candidates.insert(candidates.end(), rules->begin(), rules->end());
}

layout::Style StyleResolver::ComputeStyle(const dom::Node& element, const layout::Style* parent,
                                          const MatchContext& context) const {
  static const layout::Style kInitial;
  const layout::Style& inherited_from = parent ? *parent : kInitial;
  layout::Style style = layout::InheritedStyle(inherited_from);
  // Text decorations are not inherited, but reach the text of every descendant.
  style.underline = inherited_from.underline;
  style.line_through = inherited_from.line_through;

  // The buckets only narrow the search: "nav a.link" is filed under class link, and the nav part
  // is checked by MatchesComplexSelector below.
  std::vector<size_t> candidates = universal_;
  if (const std::string* id = element.GetAttribute("id"); id && !id->empty()) {
    auto found = by_id_.find(*id);
    AddCandidates(found == by_id_.end() ? nullptr : &found->second, candidates);
  }
  if (const std::string* classes = element.GetAttribute("class")) {
    for (std::string_view name : Words(*classes)) {
      auto found = by_class_.find(std::string(name));
      AddCandidates(found == by_class_.end() ? nullptr : &found->second, candidates);
    }
  }
  {
    // Type keys were lower-cased by the parser, so the element's name is too; ids and classes are
    // looked up in their own case.
    auto found = by_type_.find(base::ToLowerASCII(element.local_name()));
    AddCandidates(found == by_type_.end() ? nullptr : &found->second, candidates);
  }
  // A class attribute that repeats a word adds the same bucket twice. Sorting brings equal indexes
  // together, as std::unique needs.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  std::vector<Applicable> applicable;
  for (size_t index : candidates) {
    const Rule& rule = rules_[index];
    if (!MatchesComplexSelector(rule.selector, element, context)) continue;
    for (const Declaration& declaration : *rule.declarations) {
      applicable.push_back(
          {LevelOf(rule.origin, declaration.important), rule.selector.specificity, rule.order, &declaration});
    }
  }
  std::vector<Declaration> inline_declarations;
  if (const std::string* attribute = element.GetAttribute("style")) inline_declarations = ParseDeclarations(*attribute);
  // The style attribute: author origin, above every selector.
  constexpr Specificity kAttribute{0xFFFFFFFF, 0, 0};
  for (const Declaration& declaration : inline_declarations) {
    // The level is compared before specificity, so an important author rule still beats a normal
    // inline declaration.
    applicable.push_back(
        {LevelOf(CascadeOrigin::kAuthor, declaration.important), kAttribute, rules_.size(), &declaration});
  }
  // Declarations of one rule tie on all three keys, and a stable sort keeps them as written: in
  // "color: red; color: blue" blue is applied last and wins.
  std::stable_sort(applicable.begin(), applicable.end(), [](const Applicable& a, const Applicable& b) {
    if (a.level != b.level) return a.level < b.level;
    if (a.specificity != b.specificity) return a.specificity < b.specificity;
    return a.order < b.order;
  });
  // Two passes over the same order: with "width: 2em; font-size: 20px" the font size is set before
  // the width is applied, although it is written later.
  for (const Applicable& entry : applicable) {
    if (AppliesFirst(entry.declaration->property)) {
      ApplyDeclaration(entry.declaration->property, entry.declaration->value, inherited_from, lengths_, style);
    }
  }
  // Borders are the text's colour unless they say otherwise.
  style.border_color = {style.color, style.color, style.color, style.color};
  for (const Applicable& entry : applicable) {
    if (!AppliesFirst(entry.declaration->property)) {
      ApplyDeclaration(entry.declaration->property, entry.declaration->value, inherited_from, lengths_, style);
    }
  }
  return style;
}

}  // namespace css
