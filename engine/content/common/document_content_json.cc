/*
 * Turns a document's content into JSON text and back, checking its shape on the way in. Writing
 * flattens the box tree into a list, parents before children, in which each entry states its
 * number of children; reading rebuilds the tree from those counts with a stack of boxes that are
 * still being filled. Writer and reader share the key constants, so the two stay in step when a
 * key changes. One refused block or box refuses the whole document: the caller gets nullopt, not
 * partial content.
 */
#include "engine/content/common/document_content_json.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/strings/base64.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"
#include "engine/renderer/css/property_values.h"
#include "engine/renderer/css/style_sheet.h"
#include "engine/ui/gfx/png_codec.h"

namespace content {

namespace {

constexpr char kBackgroundKey[] = "background";
constexpr char kOwnBackgroundKey[] = "ownBackground";
constexpr char kTextColorKey[] = "text";
constexpr char kTitleKey[] = "title";
constexpr char kBlocksKey[] = "blocks";
constexpr char kKindKey[] = "kind";
constexpr char kLevelKey[] = "level";
// Spelled like kTextColorKey without clashing: this key belongs to a block's entry, the other to
// the top-level object.
constexpr char kBlockTextKey[] = "text";
constexpr char kBreakKey[] = "break";
constexpr char kBoxesKey[] = "boxes";
constexpr char kBoxKindKey[] = "k";
constexpr char kBoxNodeKey[] = "id";
constexpr char kBoxTextKey[] = "t";
constexpr char kBoxStyleKey[] = "s";
constexpr char kBoxChildrenKey[] = "n";
constexpr char kBoxScrollLeftKey[] = "sx";
constexpr char kBoxScrollTopKey[] = "sy";
constexpr char kBoxImageKey[] = "img";
constexpr char kBoxMarkerKey[] = "m";

// Colours travel as doubles: a 32-bit colour does not fit the JSON reader's signed integers.
std::optional<uint32_t> ReadColor(const base::Value::Dict& dict, std::string_view key) {
  std::optional<double> value = dict.FindDouble(key);
  // The range test must precede the cast, since converting a double that does not fit uint32_t is
  // undefined. 4278190080 (0xFF000000) passes; -1, 4294967296 and 0.5 give nullopt.
  if (!value || *value < 0 || *value > 0xFFFFFFFFu || std::floor(*value) != *value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// The box tree in document order, each box with its kind, element number, text, computed style (as the
// declarations that differ from the initial values) and number of children: flat, so that no reader recurses.
base::Value::List BoxesToList(const layout::Box& root) {
  base::Value::List list;
  std::vector<const layout::Box*> stack{&root};
  while (!stack.empty()) {
    const layout::Box* box = stack.back();
    stack.pop_back();
    base::Value::Dict entry;
    entry.Set(kBoxKindKey, static_cast<int>(box->kind));
    entry.Set(kBoxNodeKey, box->node_id);
    if (!box->text.empty()) entry.Set(kBoxTextKey, box->text);
    if (!box->marker.empty()) entry.Set(kBoxMarkerKey, box->marker);
    entry.Set(kBoxStyleKey, css::StyleText(box->style));
    entry.Set(kBoxChildrenKey, static_cast<int>(box->children.size()));
    // Where a script scrolled a scrolling box to.
    if (box->scroll_left) entry.Set(kBoxScrollLeftKey, box->scroll_left);
    if (box->scroll_top) entry.Set(kBoxScrollTopKey, box->scroll_top);
    // A replaced element's pixels, as base64 PNG.
    if (box->image) {
      // An image that cannot be encoded just leaves the key out, and the box reads back without
      // pixels.
      if (std::optional<std::vector<uint8_t>> png = gfx::PngCodec::Encode(*box->image)) {
        entry.Set(kBoxImageKey,
                  base::Base64Encode(std::string_view(reinterpret_cast<const char*>(png->data()), png->size())));
      }
    }
    list.Append(std::move(entry));
    // Pushed last to first, so that the first child is popped next. A root with children A and B,
    // where A holds C, is listed as root (2 children), A (1), C (0), B (0), the order
    // BoxesFromList relies on.
    for (auto it = box->children.rbegin(); it != box->children.rend(); ++it) stack.push_back(it->get());
  }
  return list;
}

// Makes one box without its children and reports in `children` how many the caller still has to
// attach. `children` is written on success alone; a null result means a required field was missing
// or out of range, or an image did not decode.
std::unique_ptr<layout::Box> BoxFromEntry(const base::Value::Dict& entry, int& children) {
  std::optional<int> kind = entry.FindInt(kBoxKindKey);
  std::optional<int> node = entry.FindInt(kBoxNodeKey);
  std::optional<int> count = entry.FindInt(kBoxChildrenKey);
  const std::string* style_text = entry.FindString(kBoxStyleKey);
  // kAnonymous stands for the highest kind: a kind numbered above it is refused here unless this
  // bound moves with it.
  if (!kind || *kind < 0 || *kind > static_cast<int>(layout::Box::Kind::kAnonymous) || !node || !count || *count < 0 ||
      !style_text) {
    return nullptr;
  }
  // The text names just what differs from the initial values, so whatever it leaves out has to
  // come from this default-constructed style.
  layout::Style style;
  static const layout::Style kInitial;
  for (const css::Declaration& declaration : css::ParseDeclarations(*style_text)) {
    css::ApplyDeclaration(declaration.property, declaration.value, kInitial, css::LengthEnvironment(), style);
  }
  const std::string* text = entry.FindString(kBoxTextKey);
  auto box = std::make_unique<layout::Box>(static_cast<layout::Box::Kind>(*kind), std::move(style),
                                           text ? *text : std::string());
  box->node_id = *node;
  if (const std::string* marker = entry.FindString(kBoxMarkerKey)) box->marker = *marker;
  // The writer leaves out an offset of 0, so an absent key reads as 0; a negative offset is raised
  // to 0 rather than refused.
  box->scroll_left = std::max(0.0, entry.FindDouble(kBoxScrollLeftKey).value_or(0));
  box->scroll_top = std::max(0.0, entry.FindDouble(kBoxScrollTopKey).value_or(0));
  if (const std::string* image = entry.FindString(kBoxImageKey)) {
    std::string png;
    // A key that is present but does not decode fails the box, unlike an absent key.
    if (!base::Base64Decode(*image, &png)) return nullptr;
    std::optional<gfx::Bitmap> pixels = gfx::PngCodec::Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    if (!pixels) return nullptr;
    box->image = std::make_shared<const gfx::Bitmap>(std::move(*pixels));
  }
  children = *count;
  return box;
}

// Nullptr for a list that is not one whole tree of at most the deepest nesting boxes have.
std::shared_ptr<layout::Box> BoxesFromList(const base::Value::List& list) {
  // A box on the path from the root to the current position, with the number of its direct
  // children not yet read.
  struct Open {
    layout::Box* box;
    int missing;
  };
  std::shared_ptr<layout::Box> root;
  // Between entries the last open box is the parent of the next entry. Boxes below it may already
  // have 0 missing, but stay until their last child's subtree ends, so the size is the nesting
  // depth. For counts 2, 1, 0, 0: the root opens with 2; A lowers it to 1 and opens with 1; C
  // lowers A to 0 and A closes; B lowers the root to 0 and it closes.
  std::vector<Open> open;
  for (const base::Value& value : list) {
    const base::Value::Dict* entry = value.GetIfDict();
    // With a root made and nothing open the tree is complete, so a further entry would be a second
    // root.
    if (!entry || (root && open.empty())) return nullptr;
    int children = 0;
    std::unique_ptr<layout::Box> box = BoxFromEntry(*entry, children);
    if (!box) return nullptr;
    layout::Box* made = box.get();
    if (!root) {
      root = std::move(box);
    } else {
      open.back().box->AppendChild(std::move(box));
      --open.back().missing;
    }
    if (children > 0) {
      // Tested before the push, so the stack never holds more than kMaxDepth boxes.
      if (static_cast<int>(open.size()) >= layout::Box::kMaxDepth) return nullptr;
      open.push_back({made, children});
    }
    while (!open.empty() && open.back().missing == 0) open.pop_back();
  }
  // The list ended too early: counts 2, 0 leave the root one child short. An empty list passes
  // this test and returns the null root, which the caller refuses as well.
  if (!open.empty()) return nullptr;
  return root;
}

}  // namespace

std::string DocumentContentToJson(const gfx::DocumentContent& content) {
  base::Value::Dict dict;
  dict.Set(kBackgroundKey, static_cast<double>(content.background_argb));
  dict.Set(kOwnBackgroundKey, content.has_document_background);
  dict.Set(kTextColorKey, static_cast<double>(content.text_argb));
  dict.Set(kTitleKey, content.title);
  base::Value::List blocks;
  for (const gfx::DocumentBlock& block : content.blocks) {
    base::Value::Dict entry;
    entry.Set(kKindKey, static_cast<int>(block.kind));
    entry.Set(kLevelKey, block.heading_level);
    entry.Set(kBlockTextKey, block.text);
    entry.Set(kBreakKey, block.page_break_before);
    blocks.Append(std::move(entry));
  }
  dict.Set(kBlocksKey, std::move(blocks));
  // Without a tree the key is left out, which the reader accepts as no boxes; an empty list under
  // the key would be refused.
  if (content.boxes) dict.Set(kBoxesKey, BoxesToList(*content.boxes));
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(dict)), &json);
  return json;
}

std::optional<gfx::DocumentContent> DocumentContentFromJson(std::string_view json) {
  std::optional<base::Value> value = base::JSONReader::Read(json);
  if (!value || !value->is_dict()) return std::nullopt;
  const base::Value::Dict& dict = value->GetDict();
  gfx::DocumentContent content;
  std::optional<uint32_t> background = ReadColor(dict, kBackgroundKey);
  std::optional<uint32_t> text_color = ReadColor(dict, kTextColorKey);
  const std::string* title = dict.FindString(kTitleKey);
  const base::Value::List* blocks = dict.FindList(kBlocksKey);
  if (!background || !text_color || !title || !blocks) return std::nullopt;
  content.background_argb = *background;
  // Absent: the document gave none.
  if (const base::Value* own_background = dict.Find(kOwnBackgroundKey)) {
    // Absence is accepted, but a value of another type refuses the document.
    if (!own_background->is_bool()) return std::nullopt;
    content.has_document_background = own_background->GetBool();
  }
  content.text_argb = *text_color;
  content.title = *title;
  for (const base::Value& entry : *blocks) {
    const base::Value::Dict* block = entry.GetIfDict();
    if (!block) return std::nullopt;
    std::optional<int> kind = block->FindInt(kKindKey);
    std::optional<int> level = block->FindInt(kLevelKey);
    const std::string* text = block->FindString(kBlockTextKey);
    std::optional<bool> page_break = block->FindBool(kBreakKey);
    if (!kind || *kind < 0 || *kind > static_cast<int>(gfx::DocumentBlock::Kind::kCaption) || !level || !text ||
        !page_break) {
      return std::nullopt;
    }
    const auto block_kind = static_cast<gfx::DocumentBlock::Kind>(*kind);
    // The level must fit the kind: a heading takes 1 to 6, any other block exactly 0. A heading
    // with level 0 or 7 is refused, and so is a caption with level 2.
    if (block_kind == gfx::DocumentBlock::Kind::kHeading ? (*level < 1 || *level > 6) : *level != 0) {
      return std::nullopt;
    }
    content.blocks.push_back({block_kind, *level, *text, *page_break});
  }
  if (const base::Value* boxes = dict.Find(kBoxesKey)) {
    if (!boxes->is_list()) return std::nullopt;
    content.boxes = BoxesFromList(boxes->GetList());
    if (!content.boxes) return std::nullopt;
  }
  return content;
}

}  // namespace content
