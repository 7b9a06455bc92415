#include "src/archive/archive_index.h"

#include <limits>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/strings/string_number_conversions.h"
#include "src/archive/archive_format.h"

namespace archive {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Each level of recursion below spends one hop, so the hop budget also bounds the depth of the stack.
const base::Value::Dict* FindChildTableWithin(const base::Value::Dict& root, const base::Value::Dict& node,
                                              int* hops_left);

const base::Value::Dict* FindNodeWithin(std::string_view path, const base::Value::Dict& root, int* hops_left) {
  const base::Value::Dict* current = &root;
  size_t segment_start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    const bool at_end = i == path.size();
    if (!at_end && !IsSeparator(path[i])) continue;
    const std::string_view segment = path.substr(segment_start, i - segment_start);
    segment_start = i + 1;
    if (segment.empty()) {
      current = &root;
      continue;
    }
    const base::Value::Dict* table = FindChildTableWithin(root, *current, hops_left);
    if (!table) return nullptr;
    current = table->FindDict(segment);
    if (!current) return nullptr;
  }
  return current;
}

const base::Value::Dict* FindChildTableWithin(const base::Value::Dict& root, const base::Value::Dict& node,
                                              int* hops_left) {
  // A link may name another link: follow the chain to its end, every hop from the root.
  const base::Value::Dict* current = &node;
  while (const std::string* link = current->FindString(kLinkTargetKey)) {
    if (--*hops_left < 0) return nullptr;
    current = FindNodeWithin(*link, root, hops_left);
    if (!current) return nullptr;
  }
  return current->FindDict(kChildTableKey);
}

// Only records that the build vouched for reach here, so a malformed one means the archive was tampered with
// after packing: stop instead of serving unchecked content.
IntegrityRecord ReadIntegrityRecordOrAbort(const base::Value::Dict& node) {
  const base::Value::Dict* integrity = node.FindDict(kIntegrityKey);
  const std::string* algorithm = integrity ? integrity->FindString(kDigestAlgorithmKey) : nullptr;
  const std::string* whole_digest = integrity ? integrity->FindString(kWholeDigestKey) : nullptr;
  // A missing block length reads as 0, which is refused below like any length that is not positive.
  const int block_size = integrity ? integrity->FindInt(kBlockSizeKey).value_or(0) : 0;
  const base::Value::List* blocks = integrity ? integrity->FindList(kBlockDigestsKey) : nullptr;
  if (!algorithm || !whole_digest || !blocks || block_size <= 0 || *algorithm != kSha256AlgorithmName) {
    LOG(FATAL) << "archive entry has no valid integrity record";
  }
  IntegrityRecord record;
  record.kind = DigestKind::kSha256;
  record.whole_digest = *whole_digest;
  record.block_size = static_cast<uint32_t>(block_size);
  record.block_digests.reserve(blocks->size());
  for (const base::Value& block : *blocks) {
    if (!block.is_string()) LOG(FATAL) << "archive integrity record has a block digest that is not a string";
    record.block_digests.push_back(block.GetString());
  }
  return record;
}

}  // namespace

const base::Value::Dict* FindNode(std::string_view path, const base::Value::Dict& root) {
  int hops_left = kMaxLinkHops;
  return FindNodeWithin(path, root, &hops_left);
}

const base::Value::Dict* FindChildTable(const base::Value::Dict& root, const base::Value::Dict& node) {
  int hops_left = kMaxLinkHops;
  return FindChildTableWithin(root, node, &hops_left);
}

bool ReadEntryRecord(EntryInfo* entry, uint32_t header_size, bool integrity_required, const base::Value::Dict& node) {
  const std::optional<int> size = node.FindInt(kContentLengthKey);
  // A negative length would turn into a size near 4 GiB that readers then allocate.
  if (!size || *size < 0) return false;
  entry->size = static_cast<uint32_t>(*size);

  if (const std::optional<bool> unpacked = node.FindBool(kUnpackedKey)) {
    entry->unpacked = *unpacked;
    if (*unpacked) return true;
  }

  const std::string* position_text = node.FindString(kDataPositionKey);
  uint64_t position;
  if (!position_text || !base::StringToUint64(*position_text, &position)) return false;
  // File offsets are signed 64-bit: a position beyond that, or one whose sum with the header wraps, cannot name
  // bytes of the archive and would read from somewhere else.
  constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (position > kMaxOffset - header_size) return false;
  entry->offset = position + header_size;

  if (const std::optional<bool> executable = node.FindBool(kExecutableKey)) entry->executable = *executable;

  if (integrity_required) entry->integrity = ReadIntegrityRecordOrAbort(node);
  return true;
}

ArchiveIndex::ArchiveIndex(base::Value::Dict root, uint32_t header_size, bool integrity_required)
    : root_(std::move(root)), header_size_(header_size), integrity_required_(integrity_required) {}
ArchiveIndex::ArchiveIndex(ArchiveIndex&&) noexcept = default;
ArchiveIndex& ArchiveIndex::operator=(ArchiveIndex&&) noexcept = default;
ArchiveIndex::~ArchiveIndex() = default;

bool ArchiveIndex::FindFile(std::string_view path, EntryInfo* entry) const {
  // The hops of the final links share one budget with the hops inside each lookup.
  int hops_left = kMaxLinkHops;
  std::string_view current = path;
  for (;;) {
    const base::Value::Dict* node = FindNodeWithin(current, root_, &hops_left);
    if (!node) return false;
    const std::string* link = node->FindString(kLinkTargetKey);
    if (!link) return ReadEntryRecord(entry, header_size_, integrity_required_, *node);
    if (--hops_left < 0) return false;
    current = *link;  // points into `root_`, which outlives the loop
  }
}

bool ArchiveIndex::StatEntry(std::string_view path, EntryStat* stat) const {
  const base::Value::Dict* node = FindNode(path, root_);
  if (!node) return false;
  if (node->contains(kLinkTargetKey)) {
    stat->kind = EntryKind::kLink;
    return true;
  }
  if (node->contains(kChildTableKey)) {
    stat->kind = EntryKind::kDirectory;
    return true;
  }
  return ReadEntryRecord(stat, header_size_, integrity_required_, *node);
}

bool ArchiveIndex::ListDirectory(std::string_view path, std::vector<std::string>* names) const {
  int hops_left = kMaxLinkHops;
  const base::Value::Dict* node = FindNodeWithin(path, root_, &hops_left);
  if (!node) return false;
  const base::Value::Dict* table = FindChildTableWithin(root_, *node, &hops_left);
  if (!table) return false;
  for (const auto [name, child] : *table) names->push_back(name);
  return true;
}

bool ArchiveIndex::ResolvePath(std::string_view path, std::string* resolved) const {
  // Names still to walk, last first; a link's target takes the place of the link's name.
  std::vector<std::string> pending;
  auto push_segments = [&pending](std::string_view text) {
    std::vector<std::string> segments;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && !IsSeparator(text[i])) continue;
      segments.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
    pending.insert(pending.end(), segments.rbegin(), segments.rend());
  };
  push_segments(path);
  int hops_left = kMaxLinkHops;
  std::vector<std::string> names;
  const base::Value::Dict* current = &root_;
  while (!pending.empty()) {
    std::string name = std::move(pending.back());
    pending.pop_back();
    // As in a lookup, an empty name (a leading, doubled or trailing separator) stands for the root.
    if (name.empty()) {
      names.clear();
      current = &root_;
      continue;
    }
    const base::Value::Dict* table = current->FindDict(kChildTableKey);
    const base::Value::Dict* child = table ? table->FindDict(name) : nullptr;
    if (!child) return false;
    if (const std::string* link = child->FindString(kLinkTargetKey)) {
      if (--hops_left < 0) return false;
      // Targets are spelled from the root.
      push_segments(*link);
      names.clear();
      current = &root_;
      continue;
    }
    names.push_back(std::move(name));
    current = child;
  }
  resolved->clear();
  for (const std::string& name : names) {
    if (!resolved->empty()) resolved->push_back('/');
    resolved->append(name);
  }
  return true;
}

bool ArchiveIndex::ResolveLink(std::string_view path, std::string* target) const {
  const base::Value::Dict* node = FindNode(path, root_);
  if (!node) return false;
  const std::string* link = node->FindString(kLinkTargetKey);
  *target = link ? *link : std::string(path);
  return true;
}

}  // namespace archive
