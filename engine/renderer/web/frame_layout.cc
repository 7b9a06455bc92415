/*
 * Turns a frame's document into styles, boxes and geometry on demand. Questions that need the
 * current page go through Update, which compares a key of the inputs with that of the last run
 * and, when they differ, rebuilds the box tree, the maps from elements to boxes and the layout.
 * The maps hold raw pointers into that tree, so they are emptied whenever it is replaced. Scroll
 * offsets are held apart and written back into each new tree, because a rebuild throws the old
 * boxes away.
 */
#include "engine/renderer/web/frame_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer/css/style_sheet.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/frame.h"
#include "engine/ui/layout/layout.h"

namespace web {

FrameLayout::FrameLayout(Frame& frame) : frame_(frame) {}

FrameLayout::~FrameLayout() = default;

// Resetting the key forces the next Update to rebuild: a new document could sit at the old one's
// address with the same change count and pass for it. The resolver stays, since Update checks it
// by sheet text, viewport and colour scheme.
void FrameLayout::ForgetDocument() {
  key_.reset();
  tree_ = css::BoxTree();
  boxes_.clear();
  canvas_boxes_.clear();
  computed_.clear();
  scroll_offsets_.clear();
}

bool FrameLayout::SetViewport(const Viewport& viewport) {
  auto usable = [](double value) { return std::isfinite(value) && value > 0; };
  if (!usable(viewport.width) || !usable(viewport.height) || !usable(viewport.device_scale)) return false;
  if (viewport == viewport_) return false;
  viewport_ = viewport;
  return true;
}

void FrameLayout::SetDarkColorScheme(bool dark) { dark_ = dark; }

css::MediaEnvironment FrameLayout::Media() const {
  css::MediaEnvironment media;
  media.width = viewport_.width;
  media.height = viewport_.height;
  media.resolution = viewport_.device_scale;
  media.dark = dark_;
  return media;
}

css::MatchContext FrameLayout::MatchContext() const {
  css::MatchContext context;
  context.focused = frame_.focused_element();
  return context;
}

FrameLayout::Key FrameLayout::CurrentKey() const {
  Key key;
  key.document = &frame_.document();
  key.changes = frame_.document().change_count();
  key.focused = frame_.focused_element();
  key.viewport = viewport_;
  key.dark = dark_;
  for (const InsertedStyleSheet& sheet : frame_.inserted_style_sheets().sheets())
    key.inserted_keys.push_back(sheet.key);
  return key;
}

std::vector<FrameLayout::SheetText> FrameLayout::CurrentSheets() const {
  std::vector<SheetText> sheets;
  const dom::Node& root = frame_.document().root();
  for (const dom::Node* node = &root; node; node = dom::NextInPreOrder(node, &root)) {
    if (node->IsHtmlElement("style")) sheets.push_back({node->TextContent(), css::CascadeOrigin::kAuthor});
  }
  for (const InsertedStyleSheet& sheet : frame_.inserted_style_sheets().sheets()) {
    sheets.push_back(
        {sheet.css, sheet.origin == StyleSheetOrigin::kUser ? css::CascadeOrigin::kUser : css::CascadeOrigin::kAuthor});
  }
  return sheets;
}

// Works at two levels. An equal key ends the call at once; a differing one rebuilds boxes and
// layout, but the resolver is remade only for other sheet texts, viewport or colour scheme. Moving
// the focus, for example, rebuilds the tree with the old resolver.
void FrameLayout::Update() {
  Key key = CurrentKey();
  if (key_ && *key_ == key) return;
  key_ = std::move(key);
  computed_.clear();
  boxes_.clear();

  std::vector<SheetText> sheets = CurrentSheets();
  if (!resolver_ || sheets != sheet_texts_ || resolver_viewport_ != viewport_ || resolver_dark_ != dark_) {
    std::vector<css::StyleSheet> parsed;
    parsed.reserve(sheets.size());
    for (const SheetText& sheet : sheets) parsed.push_back(css::ParseStyleSheet(sheet.text));
    std::vector<css::SheetSource> sources;
    for (size_t i = 0; i < parsed.size(); ++i) sources.push_back({&parsed[i], sheets[i].origin});
    css::LengthEnvironment lengths;
    lengths.viewport_width = viewport_.width;
    lengths.viewport_height = viewport_.height;
    resolver_ = std::make_unique<css::StyleResolver>(sources, Media(), lengths);
    sheet_texts_ = std::move(sheets);
    resolver_viewport_ = viewport_;
    resolver_dark_ = dark_;
  }

  canvas_boxes_.clear();
  tree_ = css::BuildBoxTree(frame_.document(), *resolver_, MatchContext(),
                            [this](const dom::Node& element) { return ReplacedContentOf(element); });
  if (!tree_.root) return;
  std::vector<layout::Box*> stack{tree_.root.get()};
  while (!stack.empty()) {
    layout::Box* box = stack.back();
    stack.pop_back();
    if (box->node_id >= 0) {
      const dom::Node* element = tree_.elements[static_cast<size_t>(box->node_id)];
      // A parent is visited before its children and emplace ignores a key already there, so the
      // first box reached for an element is the one BoxOf returns.
      boxes_.emplace(element, box);
      if (element->IsHtmlElement("canvas")) canvas_boxes_.emplace_back(element, box);
    }
    for (const auto& child : box->children) stack.push_back(child.get());
  }
  ApplyScrollOffsets();
  layout::LayOut(*tree_.root, viewport_.width, viewport_.height, &text_layouts_);
}

// An element without a box in the new tree loses its offset for good, so showing it again does not
// bring the old position back.
void FrameLayout::ApplyScrollOffsets() {
  for (auto it = scroll_offsets_.begin(); it != scroll_offsets_.end();) {
    auto box = boxes_.find(it->first);
    if (box == boxes_.end()) {
      it = scroll_offsets_.erase(it);
      continue;
    }
    box->second->scroll_left = it->second.first;
    box->second->scroll_top = it->second.second;
    ++it;
  }
}

const css::BoxTree& FrameLayout::Boxes() {
  Update();
  // What the scripts drew since the layout: drawing changes no geometry.
  for (const auto& [element, box] : canvas_boxes_) {
    if (CanvasContext2D* canvas = frame_.canvases().Find(*element)) box->image = canvas->Snapshot();
  }
  return tree_;
}

css::ReplacedContent FrameLayout::ReplacedContentOf(const dom::Node& element) {
  css::ReplacedContent content;
  if (element.IsHtmlElement("canvas")) {
    if (CanvasContext2D* canvas = frame_.canvases().Find(element)) content.pixels = canvas->Snapshot();
  } else if (const ImageInfo* image = frame_.images().Find(element)) {
    content.pixels = image->pixels;
    content.width = image->natural_width;
    content.height = image->natural_height;
  }
  return content;
}

// The box belongs to tree_, so the pointer dies at the next rebuild, which a later question can
// set off after a change.
const layout::Box* FrameLayout::BoxOf(const dom::Node& element) {
  Update();
  auto it = boxes_.find(&element);
  return it == boxes_.end() ? nullptr : it->second;
}

std::optional<layout::Style> FrameLayout::ComputedStyleOf(const dom::Node& element) {
  if (!element.IsElement() || &element.document() != &frame_.document() || !element.IsConnected()) {
    return std::nullopt;
  }
  Update();
  if (auto it = computed_.find(&element); it != computed_.end()) return it->second;
  // From the nearest ancestor already computed (or the root) down to the element.
  std::vector<const dom::Node*> chain;
  const layout::Style* parent = nullptr;
  for (const dom::Node* node = &element; node && node->IsElement(); node = node->parent()) {
    if (auto it = computed_.find(node); it != computed_.end()) {
      parent = &it->second;
      break;
    }
    chain.push_back(node);
  }
  const css::MatchContext context = MatchContext();
  // Styles are computed parent first. With only html cached, a question for p inside body collects
  // p and body and stops at html; the reversed walk then computes body from html's style and p
  // from body's, caching both.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // parent points into computed_ while more styles are added: unordered_map keeps references to
    // its elements valid when it grows.
    parent = &computed_.emplace(*it, resolver_->ComputeStyle(**it, parent, context)).first->second;
  }
  return *parent;
}

const dom::Node* FrameLayout::ElementOf(const layout::Box& box) const {
  for (const layout::Box* b = &box; b; b = b->parent) {
    if (b->node_id >= 0) return tree_.elements[static_cast<size_t>(b->node_id)];
  }
  return nullptr;
}

const dom::Node* FrameLayout::ElementAt(double x, double y) {
  Update();
  // Written as a negated conjunction so that NaN is refused too. The right and bottom edges are
  // outside: at a width of 800, x = 799.5 is in and 800 is not.
  if (!tree_.root || !(x >= 0 && y >= 0 && x < viewport_.width && y < viewport_.height)) return nullptr;
  const layout::Box* hit = layout::HitTest(*tree_.root, x, y);
  return hit ? ElementOf(*hit) : tree_.elements.front();
}

// The sum starts at the parent, since a box's own scrolling moves its content and not its border.
// A box at y 500 in a parent scrolled down by 120 is shown at 380. Update is not called here, so
// `box` must come from the current tree.
gfx::RectF FrameLayout::ViewportRectOf(const layout::Box& box) const {
  gfx::RectF rect = box.BorderBox();
  double dx = 0, dy = 0;
  for (const layout::Box* around = box.parent; around; around = around->parent) {
    dx += around->scroll_left;
    dy += around->scroll_top;
  }
  rect.Offset(static_cast<float>(-dx), static_cast<float>(-dy));
  return rect;
}

std::pair<double, double> FrameLayout::ScrollOffsetOf(const dom::Node& element) {
  const layout::Box* box = BoxOf(element);
  return box ? std::pair(box->scroll_left, box->scroll_top) : std::pair(0.0, 0.0);
}

void FrameLayout::SetScrollOffset(const dom::Node& element, double left, double top) {
  Update();
  auto found = boxes_.find(&element);
  if (found == boxes_.end()) return;
  layout::Box* box = found->second;
  if (box->style.overflow_x == layout::Overflow::kVisible && box->style.overflow_y == layout::Overflow::kVisible) {
    return;
  }
  const gfx::RectF padding_box = box->PaddingBox();
  auto clamp = [](double value, double limit) { return std::isfinite(value) ? std::clamp(value, 0.0, limit) : 0.0; };
  // std::clamp needs a limit of at least 0, hence the max. Content 900 high in a padding box of
  // 300 allows 0 to 600, so 1000 becomes 600; content smaller than the box allows only 0.
  left = clamp(left, std::max(0.0, box->scroll_width - padding_box.width()));
  top = clamp(top, std::max(0.0, box->scroll_height - padding_box.height()));
  // Stored twice: in the map for the next rebuild, on the box for the present tree. Scrolling is
  // not part of the key, so it causes no new layout.
  scroll_offsets_[&element] = {left, top};
  box->scroll_left = left;
  box->scroll_top = top;
}

}  // namespace web
