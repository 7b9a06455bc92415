#pragma once

// A profile's cookies on disk: one SQLite file, made readable and writable by its owner only (cookies are
// credentials), read whole once and changed in batches, each batch one transaction. Every statement is
// prepared with its values bound, never written into the SQL text.
//
//   net::CookieDatabase database(folder.Append("Cookies"));
//   std::vector<net::CanonicalCookie> cookies = database.Load();
//   database.Commit({{.cookie = cookie, .remove = false}});
//
// Blocks: used on one sequence of the worker pool (or a thread that may block).

#include <memory>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/net/cookies/canonical_cookie.h"

struct sqlite3;

namespace net {

class CookieDatabase {
 public:
  // One change: the cookie written (added or replaced by name, domain and path), or removed.
  struct Change {
    CanonicalCookie cookie;
    bool remove = false;
  };

  explicit CookieDatabase(base::FilePath path);
  CookieDatabase(const CookieDatabase&) = delete;
  CookieDatabase& operator=(const CookieDatabase&) = delete;
  ~CookieDatabase();

  // Opens (or makes) the file and reads every cookie; none when it cannot be opened, which is logged. Rows
  // that do not make a canonical cookie are skipped.
  std::vector<CanonicalCookie> Load();
  // Applies the changes in one transaction; false (logged) when the file is not open or the write failed.
  bool Commit(const std::vector<Change>& changes);

 private:
  bool Open();

  const base::FilePath path_;
  sqlite3* db_ = nullptr;
};

}  // namespace net
