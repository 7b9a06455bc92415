/*
 * Keeps persistent cookies in one SQLite table, one row for each domain, name and path. Load and
 * Commit both open the database on first need through Open, and share the connection until the
 * destructor closes it. Load turns rows back into cookies and drops those the store could not
 * hold; Commit writes a batch of changes as one transaction, so either the whole batch lands or
 * none of it. A failed Open leaves no connection behind, so the next call tries again.
 */
#include "engine/net/cookies/cookie_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/logging.h"

namespace net {

namespace {

// The UNIQUE key is the same triple that IsEquivalent compares, which is what lets an insert
// replace the older cookie. An existing table is left as it is, whatever its columns.
constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS cookies ("
    "creation_utc INTEGER NOT NULL, host_key TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, "
    "path TEXT NOT NULL, expires_utc INTEGER NOT NULL, last_access_utc INTEGER NOT NULL, "
    "is_secure INTEGER NOT NULL, is_httponly INTEGER NOT NULL, samesite INTEGER NOT NULL, "
    "priority INTEGER NOT NULL, UNIQUE (host_key, name, path))";
// Load reads these columns by position, so their order here and the indexes there must change
// together.
constexpr char kSelectAll[] =
    "SELECT creation_utc, host_key, name, value, path, expires_utc, last_access_utc, is_secure, is_httponly, "
    "samesite, priority FROM cookies ORDER BY creation_utc";
// Commit binds the eleven parameters by number in this column order.
constexpr char kInsert[] =
    "INSERT OR REPLACE INTO cookies (creation_utc, host_key, name, value, path, expires_utc, last_access_utc, "
    "is_secure, is_httponly, samesite, priority) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr char kDelete[] = "DELETE FROM cookies WHERE host_key = ? AND name = ? AND path = ?";

// Times are stored as whole microseconds since the Windows epoch: one second after it is 1000000,
// which FromColumn turns back into the same time.
int64_t ToColumn(base::Time time) { return time.ToDeltaSinceWindowsEpoch().InMicroseconds(); }
base::Time FromColumn(int64_t value) {
  return base::Time::FromDeltaSinceWindowsEpoch(base::TimeDelta::FromMicroseconds(value));
}

// The length is asked for after the text, so it counts the bytes of the text form, and a value
// with an embedded NUL is kept whole. An SQL NULL gives an empty string.
std::string TextColumn(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not outlive the call.
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Finalizing a null statement does nothing, so a failed prepare needs no special case.
  // Statements must go before the connection closes, since sqlite3_close refuses while one is
  // still open.
  ~Statement() { sqlite3_finalize(statement_); }
  sqlite3_stmt* get() const { return statement_; }
  explicit operator bool() const { return statement_ != nullptr; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

bool Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

CookieDatabase::CookieDatabase(base::FilePath path) : path_(std::move(path)) {}

CookieDatabase::~CookieDatabase() {
  if (db_) sqlite3_close(db_);
}

bool CookieDatabase::Open() {
  if (db_) return true;
  // Made by us, for the owner alone, before SQLite opens it; an existing file is narrowed to the owner too.
  const int fd = base::RetryOnInterrupt(
      [&] { return ::open(path_.value().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); });
  // A symbolic link at the path ends here too, because O_NOFOLLOW refuses it.
  if (fd < 0) {
    LOG(ERROR) << "the cookie database " << path_.value() << " cannot be opened";
    return false;
  }
  fchmod(fd, 0600);
  // Closed before SQLite opens the file: closing any descriptor of a file drops the process's
  // POSIX locks on it, SQLite's included.
  close(fd);
  // No create flag is needed, as the file exists by now and SQLite takes an empty one as a new
  // database. With WAL, NORMAL syncing may lose the latest commits on a power cut but does not
  // corrupt the database.
  if (sqlite3_open_v2(path_.value().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
          SQLITE_OK ||
      !Execute(db_, "PRAGMA journal_mode=WAL") || !Execute(db_, "PRAGMA synchronous=NORMAL") ||
      !Execute(db_, kCreateTable)) {
    LOG(ERROR) << "the cookie database " << path_.value() << " cannot be used: " << sqlite3_errmsg(db_);
    // SQLite usually hands out a handle even when opening fails, so it is closed here, after its
    // error message has been read.
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

// An empty result means either no stored cookies or a database that could not be opened or
// queried.
std::vector<CanonicalCookie> CookieDatabase::Load() {
  std::vector<CanonicalCookie> cookies;
  if (!Open()) return cookies;
  Statement select(db_, kSelectAll);
  if (!select) return cookies;
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    sqlite3_stmt* row = select.get();
    const int same_site = sqlite3_column_int(row, 9);
    const int priority = sqlite3_column_int(row, 10);
    // The constructor wants name, value, domain, path, hence columns 2, 3, 1, 4. Enum numbers out
    // of range fall back: a stored samesite of 3 becomes kUnspecified, a priority of 3 kMedium.
    CanonicalCookie cookie(
        TextColumn(row, 2), TextColumn(row, 3), TextColumn(row, 1), TextColumn(row, 4),
        FromColumn(sqlite3_column_int64(row, 0)), FromColumn(sqlite3_column_int64(row, 5)),
        FromColumn(sqlite3_column_int64(row, 6)), sqlite3_column_int(row, 7) != 0, sqlite3_column_int(row, 8) != 0,
        same_site >= -1 && same_site <= 2 ? static_cast<CookieSameSite>(same_site) : CookieSameSite::kUnspecified,
        priority >= 0 && priority <= 2 ? static_cast<CookiePriority>(priority) : CookiePriority::kMedium);
    if (cookie.IsCanonical() && cookie.IsPersistent()) cookies.push_back(std::move(cookie));
  }
  return cookies;
}

bool CookieDatabase::Commit(const std::vector<Change>& changes) {
  if (changes.empty()) return true;
  if (!Open()) return false;
  Statement insert(db_, kInsert);
  Statement remove(db_, kDelete);
  // Both statements are prepared before BEGIN, so a failure up to here leaves no transaction open.
  if (!insert || !remove || !Execute(db_, "BEGIN")) return false;
  bool ok = true;
  for (const Change& change : changes) {
    const CanonicalCookie& cookie = change.cookie;
    sqlite3_stmt* statement = change.remove ? remove.get() : insert.get();
    // The two statements are reused for the whole batch, and SQLite takes new bindings only after
    // a reset. Changes apply in order, so an insert followed by a removal of the same cookie
    // leaves no row.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (change.remove) {
      BindText(statement, 1, cookie.domain());
      BindText(statement, 2, cookie.name());
      BindText(statement, 3, cookie.path());
    } else {
      sqlite3_bind_int64(statement, 1, ToColumn(cookie.creation_date()));
      BindText(statement, 2, cookie.domain());
      BindText(statement, 3, cookie.name());
      BindText(statement, 4, cookie.value());
      BindText(statement, 5, cookie.path());
      sqlite3_bind_int64(statement, 6, ToColumn(cookie.expiry_date()));
      sqlite3_bind_int64(statement, 7, ToColumn(cookie.last_access_date()));
      sqlite3_bind_int(statement, 8, cookie.secure() ? 1 : 0);
      sqlite3_bind_int(statement, 9, cookie.httponly() ? 1 : 0);
      sqlite3_bind_int(statement, 10, static_cast<int>(cookie.same_site()));
      sqlite3_bind_int(statement, 11, static_cast<int>(cookie.priority()));
    }
    if (sqlite3_step(statement) != SQLITE_DONE) ok = false;
  }
  // After a failed step COMMIT is not tried, and the rollback also undoes the changes that
  // succeeded. The message is read first because the rollback would overwrite it.
  if (!ok || !Execute(db_, "COMMIT")) {
    LOG(ERROR) << "the cookie database " << path_.value() << " was not written: " << sqlite3_errmsg(db_);
    Execute(db_, "ROLLBACK");
    return false;
  }
  return true;
}

}  // namespace net
