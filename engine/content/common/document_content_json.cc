#include "engine/content/common/document_content_json.h"

#include <cmath>
#include <utility>

#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"

namespace content {

namespace {

constexpr char kBackgroundKey[] = "background";
constexpr char kOwnBackgroundKey[] = "ownBackground";
constexpr char kTextColorKey[] = "text";
constexpr char kTitleKey[] = "title";
constexpr char kBlocksKey[] = "blocks";
constexpr char kKindKey[] = "kind";
constexpr char kLevelKey[] = "level";
constexpr char kBlockTextKey[] = "text";
constexpr char kBreakKey[] = "break";

// Colours travel as doubles: a 32-bit colour does not fit the JSON reader's signed integers.
std::optional<uint32_t> ReadColor(const base::Value::Dict& dict, std::string_view key) {
  std::optional<double> value = dict.FindDouble(key);
  if (!value || *value < 0 || *value > 0xFFFFFFFFu || std::floor(*value) != *value) return std::nullopt;
  return static_cast<uint32_t>(*value);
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
    if (block_kind == gfx::DocumentBlock::Kind::kHeading ? (*level < 1 || *level > 6) : *level != 0) {
      return std::nullopt;
    }
    content.blocks.push_back({block_kind, *level, *text, *page_break});
  }
  return content;
}

}  // namespace content
