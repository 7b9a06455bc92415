/*
 * Stores HTTP responses up to a size limit and evicts the least recently used ones first. An index
 * maps each key to a size and a use rank; with an empty folder it also holds the responses,
 * otherwise each response is a file named by the hash of its key. Serialize and Deserialize define
 * the file format and must change together. The public operations on stored entries take the lock
 * and load the index before touching it, while RemoveLocked and EvictToLimit rely on their caller
 * for both. The total must match the sizes in the index, so removals go through RemoveLocked.
 */
#include "engine/net/http_cache/http_cache.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"
#include "engine/base/sha256.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/task/scoped_allow_blocking.h"

namespace net {
namespace {

// An entry's file: its key, the two times, the status line and headers, a blank line, then the body.
std::string Serialize(const std::string& key, const HttpCache::Entry& entry) {
  // The times are written as whole microseconds since the Windows epoch, which Deserialize reads
  // back without loss.
  std::string text = key + "\n" + std::to_string(entry.request_time.ToDeltaSinceWindowsEpoch().InMicroseconds()) +
                     "\n" + std::to_string(entry.response_time.ToDeltaSinceWindowsEpoch().InMicroseconds()) + "\n" +
                     entry.status_line + "\n";
  for (const HttpResponseHeaders::Header& header : entry.headers) text += header.name + ": " + header.value + "\n";
  return text + "\n" + entry.body;
}

std::optional<HttpCache::Entry> Deserialize(const std::string& text, std::string* key) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (true) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // The first four lines are fixed, so an empty one among them, such as an empty status line, is
    // data. From the fifth on, an empty line ends the headers.
    if (line.empty() && lines.size() >= 4) break;
    lines.push_back(std::move(line));
  }
  int64_t request_us = 0, response_us = 0;
  if (!base::StringToInt64(lines[1], &request_us) || !base::StringToInt64(lines[2], &response_us)) return std::nullopt;
  HttpCache::Entry entry;
  *key = lines[0];
  entry.request_time = base::Time::FromDeltaSinceWindowsEpoch(base::TimeDelta::FromMicroseconds(request_us));
  entry.response_time = base::Time::FromDeltaSinceWindowsEpoch(base::TimeDelta::FromMicroseconds(response_us));
  entry.status_line = lines[3];
  for (size_t i = 4; i < lines.size(); ++i) {
    // Splits at the first ": ", so a value may contain that text itself.
    const size_t colon = lines[i].find(": ");
    if (colon == std::string::npos) return std::nullopt;
    entry.headers.push_back({lines[i].substr(0, colon), lines[i].substr(colon + 2)});
  }
  // The body is the rest of the text, taken by position and not by line, so newlines in it
  // survive.
  entry.body = text.substr(at);
  return entry;
}

// Counts the serialized form, key and headers included, in memory mode too; the limit therefore
// means the same in both modes.
int64_t SizeOf(const std::string& key, const HttpCache::Entry& entry) {
  return static_cast<int64_t>(Serialize(key, entry).size());
}

}  // namespace

scoped_refptr<HttpResponseHeaders> HttpCache::Entry::MakeHeaders() const {
  auto made = base::MakeRefCounted<HttpResponseHeaders>(status_line);
  for (const HttpResponseHeaders::Header& header : headers) made->AddHeader(header.name, header.value);
  return made;
}

HttpCache::HttpCache(base::FilePath folder, int64_t limit)
    : folder_(std::move(folder)), limit_(limit > 0 ? limit : kDefaultLimit) {}

HttpCache::~HttpCache() = default;

// static
std::string HttpCache::KeyFor(const std::string& url_spec) { return url_spec.substr(0, url_spec.find('#')); }

// static
std::string HttpCache::FileNameFor(const std::string& key) {
  // A key may hold slashes or be too long for a file name; its hash is always 64 hex digits. The
  // key cannot be recovered from the name, which is why it is also stored in the file.
  const std::string digest = crypto::SHA256HashString(key);
  return base::ToLowerASCII(base::HexEncode(digest.data(), digest.size()));
}

void HttpCache::LoadIndexIfNeeded() {
  if (index_loaded_) return;
  // Set before the folder is checked, so a missing folder is not scanned later; entries then enter
  // the index through Store.
  index_loaded_ = true;
  if (folder_.empty() || !base::DirectoryExists(folder_)) return;
  base::ScopedAllowBlocking allow_blocking;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder_.value(), error)) {
    if (!item.is_regular_file()) continue;
    const base::FilePath file(item.path().string());
    std::string text, key;
    if (!base::ReadFileToString(file, &text)) continue;
    std::optional<Entry> entry = Deserialize(text, &key);
    // A file that is not one of ours, or not under its key's name, goes.
    if (!entry || file.BaseName().value() != FileNameFor(key)) {
      base::DeleteFile(file);
      continue;
    }
    // Last use is not stored on disk, so loaded entries are ranked in the order the directory
    // lists them, below whatever is used afterwards.
    index_[key] = IndexEntry{static_cast<int64_t>(text.size()), ++use_counter_, std::nullopt};
    total_size_ += static_cast<int64_t>(text.size());
  }
}

std::optional<HttpCache::Entry> HttpCache::Lookup(const std::string& key) {
  std::lock_guard<std::mutex> hold(lock_);
  LoadIndexIfNeeded();
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  it->second.last_use = ++use_counter_;
  if (folder_.empty()) return it->second.entry;
  base::ScopedAllowBlocking allow_blocking;
  std::string text, stored_key;
  std::optional<Entry> entry;
  if (base::ReadFileToString(folder_.Append(FileNameFor(key)), &text)) entry = Deserialize(text, &stored_key);
  // The file may have vanished or changed since it was indexed. The entry is then dropped, which
  // corrects the total, and the caller sees an ordinary miss.
  if (!entry || stored_key != key) {
    RemoveLocked(it);
    return std::nullopt;
  }
  return entry;
}

void HttpCache::Store(const std::string& key, Entry entry) {
  // Measured before the lock, so that serializing a large body does not hold up other threads, and
  // before the entry is moved from.
  const int64_t size = SizeOf(key, entry);
  std::lock_guard<std::mutex> hold(lock_);
  LoadIndexIfNeeded();
  // The old entry goes first, even if the new one then proves too large or cannot be written: a
  // miss is better than an outdated response.
  if (auto it = index_.find(key); it != index_.end()) RemoveLocked(it);
  if (size > limit_) return;
  IndexEntry added{size, ++use_counter_, std::nullopt};
  if (folder_.empty()) {
    added.entry = std::move(entry);
  } else {
    base::ScopedAllowBlocking allow_blocking;
    if (!base::DirectoryExists(folder_) && !base::CreateDirectory(folder_)) {
      LOG(ERROR) << "the HTTP cache folder " << folder_.value() << " cannot be made";
      return;
    }
    // The index is updated only after the write succeeds, so a failed write leaves neither an
    // entry nor a change in the total.
    if (!base::WriteFileAtomically(folder_.Append(FileNameFor(key)), Serialize(key, entry))) return;
  }
  index_[key] = std::move(added);
  total_size_ += size;
  // The new entry has the highest rank and fits the limit alone, so it survives. With a limit of
  // 100, entries of 40 and 50 and a new one of 30 make 120; the 40, used longest ago, goes and
  // leaves 80.
  EvictToLimit();
}

void HttpCache::RemoveLocked(std::map<std::string, IndexEntry>::iterator it) {
  total_size_ -= it->second.size;
  if (!folder_.empty()) {
    base::ScopedAllowBlocking allow_blocking;
    base::DeleteFile(folder_.Append(FileNameFor(it->first)));
  }
  // Erased last, because the lines above still read the size and key through `it`.
  index_.erase(it);
}

void HttpCache::EvictToLimit() {
  while (total_size_ > limit_ && !index_.empty()) {
    auto oldest = std::min_element(index_.begin(), index_.end(),
                                   [](const auto& a, const auto& b) { return a.second.last_use < b.second.last_use; });
    RemoveLocked(oldest);
  }
}

int64_t HttpCache::ComputeSize() {
  std::lock_guard<std::mutex> hold(lock_);
  LoadIndexIfNeeded();
  return total_size_;
}

void HttpCache::DeleteIf(const std::function<bool(const std::string& key)>& predicate) {
  std::lock_guard<std::mutex> hold(lock_);
  LoadIndexIfNeeded();
  for (auto it = index_.begin(); it != index_.end();) {
    // Taken before the removal, which invalidates `it` but no other iterator of the map.
    auto next = std::next(it);
    // The predicate runs with the lock held, so it must not call back into this cache. An empty
    // one matches every entry, which is how Clear works.
    if (!predicate || predicate(it->first)) RemoveLocked(it);
    it = next;
  }
}

void HttpCache::Clear() { DeleteIf(nullptr); }

}  // namespace net
