#pragma once

// A network context's HTTP cache: GET responses with status 200 that do not say no-store, kept whole. A context
// on disk keeps one file per entry in its cache folder, named by the SHA-256 of the entry's key (never by URL
// text), made on the first store; a context in memory keeps them in memory. The entries' bytes stay within the
// limit, the least recently used going first.
//
//   auto cache = base::MakeRefCounted<net::HttpCache>(folder.Append("Cache"), 0);
//   if (std::optional<net::HttpCache::Entry> entry = cache->Lookup(url.spec())) ...
//   cache->Store(url.spec(), std::move(entry));
//
// Whether an entry may be served without the server is http_cache_freshness.h's question.
//
// Thread-safe; blocks on the disk (the network thread's loads and the worker pool use it).

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/time.h"
#include "engine/net/http_response_headers.h"

namespace net {

class HttpCache : public base::RefCountedThreadSafe<HttpCache> {
 public:
  // The limit when none is given.
  static constexpr int64_t kDefaultLimit = 80 * 1024 * 1024;

  struct Entry {
    std::string status_line;
    std::vector<HttpResponseHeaders::Header> headers;
    std::string body;
    base::Time request_time;
    base::Time response_time;

    scoped_refptr<HttpResponseHeaders> MakeHeaders() const;
  };

  // `folder` empty: in memory. `limit` 0 or less: kDefaultLimit.
  HttpCache(base::FilePath folder, int64_t limit);
  HttpCache(const HttpCache&) = delete;
  HttpCache& operator=(const HttpCache&) = delete;

  // The entry of `key`, now the most recently used.
  std::optional<Entry> Lookup(const std::string& key);
  // Adds or replaces; an entry larger than the limit is not kept.
  void Store(const std::string& key, Entry entry);
  // The bytes of every entry.
  int64_t ComputeSize();
  // Removes the entries whose keys `predicate` picks, or all.
  void DeleteIf(const std::function<bool(const std::string& key)>& predicate);
  void Clear();

  // The key of a request for `url` (its fragment left out).
  static std::string KeyFor(const std::string& url_spec);
  // The file name of a key: the hex SHA-256 of its text.
  static std::string FileNameFor(const std::string& key);

 private:
  friend class base::RefCountedThreadSafe<HttpCache>;
  ~HttpCache();

  struct IndexEntry {
    int64_t size = 0;
    uint64_t last_use = 0;
    // In memory only: the entry itself.
    std::optional<Entry> entry;
  };

  // Under lock_.
  void LoadIndexIfNeeded();
  void RemoveLocked(std::map<std::string, IndexEntry>::iterator it);
  void EvictToLimit();

  std::mutex lock_;
  const base::FilePath folder_;
  const int64_t limit_;
  bool index_loaded_ = false;
  std::map<std::string, IndexEntry> index_;
  int64_t total_size_ = 0;
  uint64_t use_counter_ = 0;
};

}  // namespace net
