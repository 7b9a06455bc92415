/*
 * Finds or makes the profile for a key and keeps it in one map, so that a key has one profile.
 * Partition requests go straight to FromKey; a folder request is first made absolute and, when it
 * leads to the session-data folder or a partition's folder there, turned into that partition's
 * key. Options count only for the request that makes the profile. Destruction empties the map one
 * profile at a time and ends with the default one.
 */
#include "src/browser/session/session_context_registry.h"

#include <optional>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "src/runtime/path_keys.h"

namespace browser {
namespace {

// The partition whose folder `folder_name` is, when it is one a partition name gives (its bytes decoded from
// %XX, and written back the same way).
std::optional<std::string> PartitionOfFolderName(const std::string& folder_name) {
  std::string name;
  for (size_t i = 0; i < folder_name.size(); ++i) {
    if (folder_name[i] != '%') {
      name += folder_name[i];
      continue;
    }
    if (i + 2 >= folder_name.size()) return std::nullopt;
    // Two hex digits make one byte: "%2F" gives 2 * 16 + 15 = 47, which is '/'. Lower-case digits
    // are refused, since PartitionFolderName writes upper case only.
    int value = 0;
    for (char digit : folder_name.substr(i + 1, 2)) {
      if (digit >= '0' && digit <= '9')
        value = value * 16 + (digit - '0');
      else if (digit >= 'A' && digit <= 'F')
        value = value * 16 + (digit - 'A' + 10);
      else
        return std::nullopt;
    }
    name += static_cast<char>(value);
    i += 2;
  }
  return name;
}

}  // namespace

SessionContextRegistry::SessionContextRegistry() { DCHECK_ON_MAIN_THREAD(); }

SessionContextRegistry::~SessionContextRegistry() { DestroyAllContexts(); }

SessionContext* SessionContextRegistry::FromKey(const SessionContext::Key& key, const base::Value::Dict& options) {
  DCHECK_ON_MAIN_THREAD();
  if (auto found = contexts_.find(key); found != contexts_.end() && found->second) return found->second.get();
  // Built before the map gets an entry for it, so a request nested in the constructor meets no
  // half-made entry under this key.
  auto context = std::make_unique<SessionContext>(key, options);
  // Looked up again: making the profile may have made others.
  std::unique_ptr<SessionContext>& entry = contexts_[key];
  CHECK(!entry) << "a profile made its own key";
  entry = std::move(context);
  return entry.get();
}

SessionContext* SessionContextRegistry::ForDirectory(const base::FilePath& path, const base::Value::Dict& options) {
  DCHECK_ON_MAIN_THREAD();
  CHECK(path.IsAbsolute());
  base::ScopedAllowBlocking allow_blocking;
  if (!base::CreateDirectory(path)) return nullptr;
  // The session-data folder below goes through the same call, so that one folder reached by two
  // spellings compares equal.
  const base::FilePath folder = base::MakeAbsoluteFilePath(path);
  if (folder.empty()) return nullptr;
  base::FilePath session_data;
  if (base::PathService::Get(runtime::DIR_SESSION_DATA, &session_data)) {
    session_data = base::MakeAbsoluteFilePath(session_data);
    if (!session_data.empty()) {
      if (folder == session_data) return From("", false, options);
      if (folder.DirName() == session_data.Append(kPartitionsFolderName)) {
        const std::string folder_name = folder.BaseName().value();
        std::optional<std::string> partition = PartitionOfFolderName(folder_name);
        // Only an exact round trip counts: "%41" decodes to "A", which is written back as "A", so
        // a folder called "%41" gets a profile of its own.
        if (partition && !partition->empty() && SessionContext::PartitionFolderName(*partition) == folder_name) {
          return From(*partition, false, options);
        }
      }
    }
  }
  return FromKey(SessionContext::Key::ForDirectory(folder), options);
}

void SessionContextRegistry::DestroyAllContexts() {
  DCHECK_ON_MAIN_THREAD();
  std::unique_ptr<SessionContext> default_context;
  if (auto it = contexts_.find(SessionContext::Key()); it != contexts_.end()) {
    default_context = std::move(it->second);
    contexts_.erase(it);
  }
  // Each profile is destroyed while the map no longer holds it, so a destructor that looks profiles up finds
  // only the living.
  while (!contexts_.empty()) {
    // The first entry is looked up afresh each round, so a destructor that changes the map leaves
    // no stale iterator here.
    std::unique_ptr<SessionContext> context = std::move(contexts_.begin()->second);
    contexts_.erase(contexts_.begin());
  }
  default_context.reset();
}

}  // namespace browser
