/*
 * Turns the bytes at the start of an archive into the root dictionary of its index, in steps that
 * the caller runs in order: size record, length check against the file, index record, JSON parse,
 * search for dot names. The functions keep no state between calls and report bad input through
 * their return values.
 */
#include "src/archive/archive_header.h"

#include <limits>
#include <utility>

#include "engine/base/values/json_reader.h"
#include "engine/base/values/pickle.h"
#include "src/archive/archive_format.h"

namespace archive {

std::optional<uint32_t> ParseSizeRecord(std::span<const uint8_t> bytes) {
  const base::Pickle record(bytes.data(), bytes.size());
  base::PickleIterator iterator(record);
  uint32_t index_record_length;
  if (!iterator.ReadUInt32(&index_record_length)) return std::nullopt;
  return index_record_length;
}

bool IndexRecordFitsFile(uint32_t index_record_length, int64_t file_length) {
  // The record must at least hold its own payload length field.
  if (index_record_length < base::Pickle::kHeaderSize) return false;
  if (index_record_length > std::numeric_limits<uint32_t>::max() - kSizeRecordLength) return false;
  // The first test keeps the subtraction from wrapping and refuses a negative length. A file of
  // 100 bytes allows an index record of at most 92.
  return file_length >= static_cast<int64_t>(kSizeRecordLength) &&
         index_record_length <= static_cast<uint64_t>(file_length) - kSizeRecordLength;
}

std::optional<std::string> ParseIndexRecord(std::span<const uint8_t> bytes) {
  const base::Pickle record(bytes.data(), bytes.size());
  base::PickleIterator iterator(record);
  std::string text;
  if (!iterator.ReadString(&text)) return std::nullopt;
  return text;
}

std::optional<base::Value::Dict> ParseIndexText(std::string_view text) {
  std::optional<base::Value> value =
      base::JSONReader::Read(text, base::JSON_PARSE_RELAXED, base::JSONReader::kStackMaxDepth);
  if (!value || !value->is_dict()) return std::nullopt;
  return std::move(*value).TakeDict();
}

namespace {

// The index's nesting is bounded by the JSON reader's limit, and so is this recursion.
std::optional<std::string> FindDotEntryBelow(const base::Value::Dict& node, const std::string& prefix) {
  // Files and links normally have no child table, which ends the descent; links are not followed,
  // so a link cycle cannot trap it.
  const base::Value::Dict* children = node.FindDict(kChildTableKey);
  if (!children) return std::nullopt;
  for (const auto [name, child] : *children) {
    const std::string child_path = prefix.empty() ? name : prefix + "/" + name;
    // Tested before descending and whatever the child's type, so a ".." inside "lib" is reported
    // as "lib/.." even if its value is no object.
    if (name == "." || name == "..") return child_path;
    if (const base::Value::Dict* child_node = child.GetIfDict()) {
      if (std::optional<std::string> found = FindDotEntryBelow(*child_node, child_path)) return found;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindDotEntry(const base::Value::Dict& root) { return FindDotEntryBelow(root, ""); }

}  // namespace archive
