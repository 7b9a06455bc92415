/*
 * Reads a parsed document into what the painter draws, and finds the element at a point.
 * ReadDocumentContent walks the body in document order and feeds a BlockCollector, which cuts the
 * text into blocks by a fixed list of element names and a few inline styles. ReadBoxes then adds
 * the box tree, built by BoxTreeOf from the full cascade. ElementAtPoint builds the same kind of
 * tree afresh, lays it out at the given viewport and hit-tests it, so each call pays for a whole
 * style pass.
 */
#include "engine/content/renderer/document_content_reader.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/strings/string_split.h"
#include "engine/base/strings/string_util.h"
#include "engine/renderer/css/box_tree_builder.h"
#include "engine/renderer/css/color_parser.h"
#include "engine/renderer/css/style_resolver.h"
#include "engine/renderer/css/style_sheet.h"
#include "engine/renderer/dom/node.h"
#include "engine/ui/layout/layout.h"

namespace content {

namespace {

using Kind = gfx::DocumentBlock::Kind;

// Elements whose whole subtree is passed over by the block walk, so that their text reaches no
// block.
constexpr std::array<std::string_view, 8> kHiddenElements = {"head",     "script", "style", "template",
                                                             "noscript", "title",  "meta",  "link"};
constexpr std::array<std::string_view, 22> kBlockElements = {
    "p",   "div",   "li",    "ul", "ol",     "blockquote", "section", "article", "header", "footer", "main",
    "nav", "aside", "table", "tr", "figure", "form",       "dl",      "dt",      "dd",     "hr",     "address"};

template <size_t N>
bool IsOneOf(const dom::Node& element, const std::array<std::string_view, N>& names) {
  for (std::string_view name : names) {
    if (element.IsHtmlElement(name)) return true;
  }
  return false;
}

// The element's block kind and heading level; nullopt for an element that is not a block.
std::optional<std::pair<Kind, int>> BlockKindOf(const dom::Node& element) {
  static constexpr std::array<std::string_view, 6> kHeadings = {"h1", "h2", "h3", "h4", "h5", "h6"};
  for (size_t i = 0; i < kHeadings.size(); ++i) {
    // The index gives the level: "h3" is at index 2 and yields 3.
    if (element.IsHtmlElement(kHeadings[i])) return std::pair(Kind::kHeading, static_cast<int>(i) + 1);
  }
  if (element.IsHtmlElement("pre")) return std::pair(Kind::kPreformatted, 0);
  if (IsOneOf(element, kBlockElements)) return std::pair(Kind::kParagraph, 0);
  return std::nullopt;
}

// The value of the declaration `property` in the element's style attribute, lower case; empty for none.
std::string StyleValue(const dom::Node& element, std::string_view property) {
  const std::string* style = element.GetAttribute("style");
  if (!style) return {};
  std::string found;
  for (const std::string& declaration :
       base::SplitString(*style, ";", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    const size_t colon = declaration.find(':');
    // A piece without a colon is no declaration and is passed over.
    if (colon == std::string::npos) continue;
    if (base::EqualsCaseInsensitiveASCII(base::TrimWhitespaceASCII(declaration.substr(0, colon), base::TRIM_ALL),
                                         property)) {
      // No return here, so a later declaration of the same property replaces an earlier one:
      // "color: red; color: Blue" gives "blue".
      found = base::ToLowerASCII(
          base::TrimWhitespaceASCII(std::string_view(declaration).substr(colon + 1), base::TRIM_ALL));
    }
  }
  return found;
}

bool BreaksPageBefore(const dom::Node& element) {
  return StyleValue(element, "page-break-before") == "always" || StyleValue(element, "break-before") == "page";
}

// Inline style is asked before the bgcolor attribute, and background-color before the background
// shorthand, whichever stands later in the attribute. A value the colour parser does not take,
// such as a shorthand that holds more than a colour, falls through to the next source.
std::optional<uint32_t> BackgroundOf(const dom::Node& element) {
  for (std::string_view property : {"background-color", "background"}) {
    std::string value = StyleValue(element, property);
    if (value.empty()) continue;
    if (std::optional<uint32_t> color = css::ParseCssColorString(value)) return color;
  }
  if (const std::string* color = element.GetAttribute("bgcolor")) return css::ParseCssColorString(*color);
  return std::nullopt;
}

// Runs of white space become one space and those at either end vanish: "  a \n b " gives "a b".
// The space is held back until another character follows, which is what drops a trailing one.
std::string FoldWhiteSpace(std::string_view text) {
  std::string folded;
  bool space = false;
  for (char c : text) {
    if (base::IsAsciiWhitespace(c)) {
      space = !folded.empty();
      continue;
    }
    if (space) folded.push_back(' ');
    space = false;
    folded.push_back(c);
  }
  return folded;
}

// The node after `node` in document order below `root`, without going into `node`'s children.
const dom::Node* NextSkippingChildren(const dom::Node* node, const dom::Node* root) {
  for (; node && node != root; node = node->parent()) {
    if (node->next_sibling()) return node->next_sibling();
  }
  return nullptr;
}

// Gathers text into run_ and writes it to the content as a block whenever a block element starts
// or ends. open_ is the stack of block elements around the current node, innermost last, and
// decides the kind of the text being gathered. For a div holding "a", a paragraph "b" and then
// "c", the result is three blocks: a, b and c. Finish must be called at the end, or the last run
// is lost.
class BlockCollector {
 public:
  explicit BlockCollector(gfx::DocumentContent& content) : content_(content) {}

  // Ends the blocks that do not hold `node`, innermost first.
  void CloseBlocksNotHolding(const dom::Node& node) {
    while (!open_.empty() && !open_.back().element->IsInclusiveAncestorOf(node)) {
      Flush();
      open_.pop_back();
    }
  }

  void Open(const dom::Node& element, Kind kind, int level) {
    // The text so far belongs to the enclosing block, so it is written before the new element goes
    // on the stack and changes the kind.
    Flush();
    open_.push_back({&element, kind, level});
    if (BreaksPageBefore(element)) break_pending_ = true;
  }

  void AddText(std::string_view text) { run_.append(text); }
  void AddLineBreak() { run_.push_back('\n'); }

  void Finish() {
    while (!open_.empty()) {
      Flush();
      open_.pop_back();
    }
    Flush();
  }

 private:
  struct OpenBlock {
    const dom::Node* element;
    Kind kind;
    int level;
  };

  // Writes the gathered text as one block of the innermost open element, or as a plain paragraph
  // when none is open. The run is emptied even when no block comes of it.
  void Flush() {
    const Kind kind = open_.empty() ? Kind::kParagraph : open_.back().kind;
    const int level = open_.empty() ? 0 : open_.back().level;
    std::string text = kind == Kind::kPreformatted ? run_ : FoldWhiteSpace(run_);
    run_.clear();
    // One newline at the start of preformatted text is dropped; further ones are kept.
    if (kind == Kind::kPreformatted && !text.empty() && text.front() == '\n') text.erase(0, 1);
    // Leaves break_pending_ as it is, so that the page break of an element with no text of its own
    // passes to the next block that has some.
    if (text.empty()) return;
    content_.blocks.push_back({kind, level, std::move(text), break_pending_});
    break_pending_ = false;
  }

  // Held by reference: the content must outlive the collector.
  gfx::DocumentContent& content_;
  std::vector<OpenBlock> open_;
  std::string run_;
  bool break_pending_ = false;
};

// The document's style elements in order, then the inserted sheets.
std::vector<std::pair<css::StyleSheet, css::CascadeOrigin>> StyleSheetsOf(const dom::Document& document,
                                                                          const web::InsertedStyleSheets* inserted) {
  std::vector<std::pair<css::StyleSheet, css::CascadeOrigin>> sheets;
  const dom::Node& root = document.root();
  for (const dom::Node* node = &root; node; node = dom::NextInPreOrder(node, &root)) {
    if (node->IsHtmlElement("style"))
      sheets.emplace_back(css::ParseStyleSheet(node->TextContent()), css::CascadeOrigin::kAuthor);
  }
  if (inserted) {
    for (const web::InsertedStyleSheet& sheet : inserted->sheets()) {
      sheets.emplace_back(css::ParseStyleSheet(sheet.css), sheet.origin == web::StyleSheetOrigin::kUser
                                                               ? css::CascadeOrigin::kUser
                                                               : css::CascadeOrigin::kAuthor);
    }
  }
  return sheets;
}

css::BoxTree BoxTreeOf(const dom::Document& document, const web::InsertedStyleSheets* inserted) {
  // The sources below hold pointers into this vector, so it must be complete before they are taken
  // and must stay until the box tree is built.
  const std::vector<std::pair<css::StyleSheet, css::CascadeOrigin>> sheets = StyleSheetsOf(document, inserted);
  std::vector<css::SheetSource> sources;
  for (const auto& [sheet, origin] : sheets) sources.push_back({&sheet, origin});
  const css::StyleResolver resolver(sources, css::MediaEnvironment(), css::LengthEnvironment());
  return css::BuildBoxTree(document, resolver, css::MatchContext());
}

void ReadBoxes(const dom::Document& document, const web::InsertedStyleSheets* inserted, gfx::DocumentContent& content) {
  css::BoxTree tree = BoxTreeOf(document, inserted);
  if (!tree.root) return;
  content.boxes = std::move(tree.root);
  // The top byte is the alpha. 0xFF336699 leaves 255 and is taken; 0x00336699 leaves 0, a fully
  // transparent canvas, and the background found earlier stands.
  if (tree.canvas_background >> 24) {
    content.background_argb = tree.canvas_background;
    content.has_document_background = true;
  }
}

}  // namespace

const dom::Node* ElementAtPoint(const dom::Document& document, const web::InsertedStyleSheets* inserted, double x,
                                double y, int viewport_width, int viewport_height) {
  css::BoxTree tree = BoxTreeOf(document, inserted);
  if (!tree.root) return document.document_element();
  layout::LayOut(*tree.root, viewport_width, viewport_height);
  // A box may stand for no element, so the walk climbs to the nearest ancestor whose node_id is a
  // valid index into the tree's elements.
  for (const layout::Box* box = layout::HitTest(*tree.root, x, y); box; box = box->parent) {
    if (box->node_id >= 0 && static_cast<size_t>(box->node_id) < tree.elements.size())
      return tree.elements[static_cast<size_t>(box->node_id)];
  }
  return document.document_element();
}

gfx::DocumentContent ReadDocumentContent(const dom::Document& document, const web::InsertedStyleSheets* inserted) {
  gfx::DocumentContent content;
  content.title = document.title();
  // A document without a body is read from its document element; one without either gives only the
  // title.
  const dom::Node* root = document.body();
  if (!root) root = document.document_element();
  if (!root) return content;
  // The document element comes first and the body second, so the body's colour wins when both have
  // one.
  for (const dom::Node* element : {static_cast<const dom::Node*>(document.document_element()), root}) {
    if (!element) continue;
    if (std::optional<uint32_t> background = BackgroundOf(*element)) {
      content.background_argb = *background;
      content.has_document_background = true;
    }
  }
  BlockCollector collector(content);
  const dom::Node* node = root->first_child();
  while (node) {
    // Blocks that ended before this node are closed first, so that its text cannot join them.
    collector.CloseBlocksNotHolding(*node);
    if (node->type() == dom::NodeType::kText) {
      collector.AddText(node->data());
    } else if (node->IsElement()) {
      if (IsOneOf(*node, kHiddenElements)) {
        // The continue goes back to the top of the loop, so that the node reached this way also
        // closes the blocks it lies outside of.
        node = NextSkippingChildren(node, root);
        continue;
      }
      if (node->IsHtmlElement("br")) {
        collector.AddLineBreak();
      } else if (std::optional<std::pair<Kind, int>> block = BlockKindOf(*node)) {
        collector.Open(*node, block->first, block->second);
      }
    }
    node = dom::NextInPreOrder(node, root);
  }
  collector.Finish();
  // Runs after the inline backgrounds were read, so that a visible canvas colour from the cascade
  // replaces them.
  ReadBoxes(document, inserted, content);
  return content;
}

}  // namespace content
