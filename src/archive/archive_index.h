#pragma once

// Lookups in an archive's index: the JSON tree of directories, files and links (see archive_format.h).
//
// Inner paths are UTF-8 with '/' or '\' as separators. An empty path is the root; an empty segment (a leading,
// doubled or trailing separator) goes back to the root, so "/a" is "a", "a//b" is the root's "b" and "a/" is the
// root. A link in a middle segment is followed, each hop resolved from the root.
//
// An index comes from a file that may be damaged or hostile, so links are followed at most kMaxLinkHops times
// per lookup: a cycle or an over-long chain fails the lookup instead of exhausting the stack.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/values/values.h"
#include "src/archive/entry_info.h"

namespace archive {

// As many hops as Linux allows symbolic links in one path resolution.
inline constexpr int kMaxLinkHops = 40;

// The node that `path` names, or null. Links in middle segments are followed; one at the final node is not.
const base::Value::Dict* FindNode(std::string_view path, const base::Value::Dict& root);

// The child table of `node`, following `node` itself when it is a link; null when there is none.
const base::Value::Dict* FindChildTable(const base::Value::Dict& root, const base::Value::Dict& node);

// Fills `entry` from a file node. Fails when the content length is not a non-negative integer, or when a packed
// file has no data position of decimal digits (or one that points past what a file can hold). With
// `integrity_required` (the archive's header was checked) a packed file without a well-formed SHA-256 integrity
// record stops the process.
bool ReadEntryRecord(EntryInfo* entry, uint32_t header_size, bool integrity_required, const base::Value::Dict& node);

// The parsed index of one archive and the queries on it. Immutable, so queries may run on any thread.
class ArchiveIndex {
 public:
  // `header_size` is where the data area starts in the archive file. `integrity_required` makes every packed
  // entry carry an integrity record.
  ArchiveIndex(base::Value::Dict root, uint32_t header_size, bool integrity_required);
  ArchiveIndex(ArchiveIndex&&) noexcept;
  ArchiveIndex& operator=(ArchiveIndex&&) noexcept;
  ~ArchiveIndex();

  // The entry of the file at `path`; a link at the final node is followed.
  bool FindFile(std::string_view path, EntryInfo* entry) const;
  // The kind (and for a file the entry) of the node at `path`; a link at the final node is reported as a link.
  bool StatEntry(std::string_view path, EntryStat* stat) const;
  // Appends the names in the directory at `path` in ascending byte order; a link to a directory is followed.
  bool ListDirectory(std::string_view path, std::vector<std::string>* names) const;
  // The text of the link at `path` (one hop), or `path` itself when that node is not a link.
  bool ResolveLink(std::string_view path, std::string* target) const;
  // `path` with every link on the way, in the middle and at the end, replaced by its target: the node's own
  // path from the root, names joined by '/'. False when a name is missing or the links take more hops than
  // kMaxLinkHops.
  bool ResolvePath(std::string_view path, std::string* resolved) const;

  const base::Value::Dict& root() const { return root_; }
  uint32_t header_size() const { return header_size_; }
  bool integrity_required() const { return integrity_required_; }

 private:
  base::Value::Dict root_;
  uint32_t header_size_;
  bool integrity_required_;
};

}  // namespace archive
