/*
 * Answers path lookups by integer key from one process-wide PathData, whose mutex guards the
 * overrides, the cache and the provider list. Get() takes the lock twice: first to look for a
 * ready answer and copy the providers, then, after running them unlocked, to check the overrides
 * again and store the result. Both override calls end in SetOverride, which also empties the
 * cache.
 */
#include "engine/base/files/path_service.h"

#include <map>
#include <mutex>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"

namespace base {
namespace {

struct Provider {
  PathService::ProviderFunc function;
  int key_start;
  int key_end;
};

struct PathData {
  std::mutex lock;
  std::map<int, FilePath> overrides;
  std::map<int, FilePath> cache;
  std::vector<Provider> providers;  // in registration order
};

PathData& Data() {
  static PathData* data = new PathData();  // never destroyed: lookups may happen during exit
  return *data;
}

// The current directory can change at any time through chdir(), so a stored answer could go stale.
bool IsCacheable(int key) { return key != DIR_CURRENT; }

FilePath MakeAbsolute(const FilePath& path) {
  if (path.IsAbsolute()) return path;
  FilePath current;
  if (!GetCurrentDirectory(&current)) return FilePath();
  return current.Append(path);
}

bool SetOverride(int key, const FilePath& path) {
  if (path.empty()) return false;
  PathData& data = Data();
  std::lock_guard<std::mutex> guard(data.lock);
  data.overrides[key] = path;
  data.cache.clear();
  return true;
}

}  // namespace

bool PathService::Get(int key, FilePath* path) {
  PathData& data = Data();
  std::vector<Provider> providers;
  {
    std::lock_guard<std::mutex> guard(data.lock);
    if (const auto it = data.overrides.find(key); it != data.overrides.end()) {
      *path = it->second;
      return true;
    }
    if (const auto it = data.cache.find(key); it != data.cache.end()) {
      *path = it->second;
      return true;
    }
    // Copied in reverse, so the newest comes first. The copy lets the lock go before any provider
    // runs: std::mutex is not recursive, and a provider calling Get() would otherwise deadlock.
    providers.assign(data.providers.rbegin(), data.providers.rend());
  }
  providers.push_back({&BasePathProvider, PATH_START, FILE_CHILD_PROCESS_EXE + 1});

  FilePath result;
  bool found = false;
  for (const Provider& provider : providers) {
    // The first true ends the search even if the path it gave is empty; Get() then fails without
    // asking the remaining providers.
    if (provider.function(key, &result)) {
      found = true;
      break;
    }
  }
  if (!found || result.empty()) return false;

  std::lock_guard<std::mutex> guard(data.lock);
  // An override set while the providers ran wins over their answer.
  if (const auto it = data.overrides.find(key); it != data.overrides.end()) {
    *path = it->second;
    return true;
  }
  if (IsCacheable(key)) data.cache[key] = result;
  *path = result;
  return true;
}

bool PathService::Override(int key, const FilePath& path) {
  // Checked before MakeAbsolute, which would turn an empty path into the current directory itself.
  if (path.empty()) return false;
  return SetOverride(key, MakeAbsolute(path));
}

bool PathService::OverrideAndCreateIfNeeded(int key, const FilePath& path, bool is_absolute, bool create) {
  if (path.empty()) return false;
  if (create && !DirectoryExists(path) && !CreateDirectory(path)) return false;
  FilePath resolved = path;
  if (!is_absolute) {
    // Resolving needs an existing path, hence the creation above. If the path still does not
    // exist, it is only joined to the current directory, with links and ".." left in.
    resolved = MakeAbsoluteFilePath(path);
    if (resolved.empty()) resolved = MakeAbsolute(path);
  }
  return SetOverride(key, resolved);
}

bool PathService::RemoveOverrideForTesting(int key) {
  PathData& data = Data();
  std::lock_guard<std::mutex> guard(data.lock);
  data.cache.clear();
  return data.overrides.erase(key) != 0;
}

void PathService::RegisterProvider(ProviderFunc provider, int key_start, int key_end) {
  CHECK(provider);
  CHECK_LT(key_start, key_end);
  PathData& data = Data();
  std::lock_guard<std::mutex> guard(data.lock);
  data.providers.push_back({provider, key_start, key_end});
}

void PathService::ResetForTesting() {
  PathData& data = Data();
  std::lock_guard<std::mutex> guard(data.lock);
  data.overrides.clear();
  data.cache.clear();
  data.providers.clear();
}

}  // namespace base
