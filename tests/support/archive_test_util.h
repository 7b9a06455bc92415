#pragma once

// Writes archives in the "app.pelk" format for tests, independently of the reader's parser: the framing is laid
// out byte by byte here, so a reader bug in the record parsing cannot hide behind a shared writer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"
#include "src/archive/archive_format.h"
#include "src/archive/header_integrity.h"
#include "src/archive/integrity_record.h"

namespace testing_support {

inline void AppendLittleEndian32(std::string* out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The archive file for `index_text` and `data`: size record, index record (padded to 4 bytes), data area.
inline std::string ArchiveBytes(std::string_view index_text, std::string_view data = {}) {
  const uint32_t padding = (4 - index_text.size() % 4) % 4;
  const uint32_t index_record_length = static_cast<uint32_t>(8 + index_text.size() + padding);
  std::string bytes;
  AppendLittleEndian32(&bytes, 4);
  AppendLittleEndian32(&bytes, index_record_length);
  AppendLittleEndian32(&bytes, index_record_length - 4);
  AppendLittleEndian32(&bytes, static_cast<uint32_t>(index_text.size()));
  bytes.append(index_text);
  bytes.append(padding, '\0');
  bytes.append(data);
  return bytes;
}

// Where the index text starts in ArchiveBytes(); handy for changing one byte of it.
inline constexpr size_t kIndexTextOffset = 16;

inline archive::IntegrityRecord MakeIntegrityRecord(std::string_view content, uint32_t block_size) {
  archive::IntegrityRecord record;
  record.kind = archive::DigestKind::kSha256;
  record.whole_digest = archive::Sha256Hex(content);
  record.block_size = block_size;
  for (size_t start = 0; start < content.size(); start += block_size) {
    record.block_digests.push_back(archive::Sha256Hex(content.substr(start, block_size)));
  }
  // An empty entry still has one block: the hash of nothing.
  if (content.empty()) record.block_digests.push_back(archive::Sha256Hex(std::string_view()));
  return record;
}

inline base::Value::Dict IntegrityToValue(const archive::IntegrityRecord& record) {
  base::Value::Dict value;
  value.Set(archive::kDigestAlgorithmKey, archive::kSha256AlgorithmName);
  value.Set(archive::kWholeDigestKey, record.whole_digest);
  value.Set(archive::kBlockSizeKey, static_cast<int>(record.block_size));
  base::Value::List blocks;
  for (const std::string& digest : record.block_digests) blocks.Append(digest);
  value.Set(archive::kBlockDigestsKey, std::move(blocks));
  return value;
}

struct FileOptions {
  bool executable = false;
  bool unpacked = false;
  bool integrity = true;
  uint32_t block_size = 16;
};

// Builds an index and a data area entry by entry; parents of a path are made as directories.
class ArchiveBuilder {
 public:
  ArchiveBuilder& AddFile(std::string_view path, std::string_view contents, FileOptions options = {}) {
    base::Value::Dict node;
    node.Set(archive::kContentLengthKey, static_cast<int>(contents.size()));
    if (options.unpacked) {
      node.Set(archive::kUnpackedKey, true);
      unpacked_.push_back({std::string(path), std::string(contents)});
    } else {
      node.Set(archive::kDataPositionKey, std::to_string(data_.size()));
      data_.append(contents);
    }
    if (options.executable) node.Set(archive::kExecutableKey, true);
    if (options.integrity)
      node.Set(archive::kIntegrityKey, IntegrityToValue(MakeIntegrityRecord(contents, options.block_size)));
    return AddNode(path, std::move(node));
  }

  ArchiveBuilder& AddLink(std::string_view path, std::string_view target) {
    base::Value::Dict node;
    node.Set(archive::kLinkTargetKey, target);
    return AddNode(path, std::move(node));
  }

  ArchiveBuilder& AddDirectory(std::string_view path) {
    DirectoryTable(path);
    return *this;
  }

  // Any node, for shapes the helpers above do not make.
  ArchiveBuilder& AddNode(std::string_view path, base::Value::Dict node) {
    const size_t slash = path.rfind('/');
    base::Value::Dict& table = slash == std::string_view::npos ? *root_.FindDict(archive::kChildTableKey)
                                                               : DirectoryTable(path.substr(0, slash));
    table.Set(slash == std::string_view::npos ? path : path.substr(slash + 1), std::move(node));
    return *this;
  }

  std::string IndexText() const {
    std::string text;
    CHECK(base::JSONWriter::Write(base::Value(root_.Clone()), &text));
    return text;
  }
  const std::string& data() const { return data_; }
  std::string Build() const { return ArchiveBytes(IndexText(), data_); }

  // The archive at `path` and its unpacked entries in the folder beside it.
  void WriteTo(const base::FilePath& path) const {
    CHECK(base::WriteFile(path, Build()));
    const base::FilePath unpacked_dir = path.AddExtension(archive::kUnpackedFolderExtension);
    for (const auto& [inner, contents] : unpacked_) {
      const base::FilePath file = unpacked_dir.Append(inner);
      CHECK(base::CreateDirectory(file.DirName()));
      CHECK(base::WriteFile(file, contents));
    }
  }

 private:
  base::Value::Dict& DirectoryTable(std::string_view path) {
    base::Value::Dict* table = root_.FindDict(archive::kChildTableKey);
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string_view::npos) end = path.size();
      const std::string_view name = path.substr(start, end - start);
      base::Value::Dict* child = table->FindDict(name);
      if (!child) {
        base::Value::Dict directory;
        directory.Set(archive::kChildTableKey, base::Value::Dict());
        child = &table->Set(name, std::move(directory))->GetDict();
      }
      table = child->FindDict(archive::kChildTableKey);
      CHECK(table) << name << " is not a directory";
      start = end + 1;
    }
    return *table;
  }

  static base::Value::Dict EmptyRoot() {
    base::Value::Dict root;
    root.Set(archive::kChildTableKey, base::Value::Dict());
    return root;
  }

  base::Value::Dict root_ = EmptyRoot();
  std::string data_;
  std::vector<std::pair<std::string, std::string>> unpacked_;
};

// A header check with the fuse on that expects `index_text` for every archive (key path "app.pelk").
inline archive::HeaderIntegrityCheck FuseOnCheckExpecting(std::string_view index_text) {
  archive::HeaderIntegrityCheck check;
  check.fuse_on = true;
  check.key_path_for = [](const base::FilePath&) { return std::optional<std::string>("app.pelk"); };
  archive::IntegrityRecord expected;
  expected.whole_digest = archive::Sha256Hex(index_text);
  check.expected_record_for = [expected](const std::string&) {
    return std::optional<archive::IntegrityRecord>(expected);
  };
  return check;
}

inline archive::HeaderIntegrityCheck FuseOffCheck() {
  archive::HeaderIntegrityCheck check;
  check.fuse_on = false;
  check.key_path_for = [](const base::FilePath&) { return std::optional<std::string>("app.pelk"); };
  check.expected_record_for = [](const std::string&) { return std::optional<archive::IntegrityRecord>(); };
  return check;
}

}  // namespace testing_support
