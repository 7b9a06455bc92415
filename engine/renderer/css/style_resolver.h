#pragma once

// The cascade: the rules of the user-agent sheet, the user's sheets and the author's (style elements, linked
// sheets, inserted sheets, in document order), plus each element's style attribute, sorted by origin and
// importance, then specificity, then order, and applied over what the element inherits from its parent.
//
//   css::StyleResolver resolver({{&author_sheet, css::CascadeOrigin::kAuthor}}, media);
//   layout::Style style = resolver.ComputeStyle(element, &parent_style, context);
//
// Rules are indexed by their subject's id, class or type (the selector engine's rule key), so an element is
// matched against the rules that can apply to it only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/renderer/css/media_query.h"
#include "engine/renderer/css/property_values.h"
#include "engine/renderer/css/selector.h"
#include "engine/renderer/css/selector_matcher.h"
#include "engine/renderer/css/style_sheet.h"
#include "engine/renderer/dom/node.h"
#include "engine/ui/layout/style.h"

namespace css {

enum class CascadeOrigin { kUserAgent, kUser, kAuthor };

struct SheetSource {
  const StyleSheet* sheet;
  CascadeOrigin origin;
};

class StyleResolver {
 public:
  // The user-agent sheet comes first by itself; `sheets` need not outlive the resolver.
  StyleResolver(const std::vector<SheetSource>& sheets, const MediaEnvironment& media,
                const LengthEnvironment& lengths);
  StyleResolver(const StyleResolver&) = delete;
  StyleResolver& operator=(const StyleResolver&) = delete;
  ~StyleResolver();

  // `parent` is the parent element's computed style, null for the root.
  layout::Style ComputeStyle(const dom::Node& element, const layout::Style* parent, const MatchContext& context) const;

  const LengthEnvironment& lengths() const { return lengths_; }

 private:
  struct Rule {
    ComplexSelector selector;
    std::shared_ptr<const std::vector<Declaration>> declarations;
    CascadeOrigin origin;
    // Position among every rule taken in, for ties.
    size_t order;
  };

  void AddSheet(const StyleSheet& sheet, CascadeOrigin origin, const MediaEnvironment& media);
  void AddCandidates(const std::vector<size_t>* rules, std::vector<size_t>& candidates) const;

  std::vector<Rule> rules_;
  std::unordered_map<std::string, std::vector<size_t>> by_id_;
  std::unordered_map<std::string, std::vector<size_t>> by_class_;
  std::unordered_map<std::string, std::vector<size_t>> by_type_;
  std::vector<size_t> universal_;
  LengthEnvironment lengths_;
};

}  // namespace css
