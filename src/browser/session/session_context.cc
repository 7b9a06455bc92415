#include "src/browser/session/session_context.h"

#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/task/thread_pool.h"
#include "engine/prefs/pref_json_store.h"
#include "engine/prefs/pref_registry_simple.h"
#include "src/browser/devtools/devtools_file_systems.h"
#include "src/runtime/path_keys.h"

namespace browser {

SessionContext::SessionContext(Key key) : key_(std::move(key)) {}

SessionContext::~SessionContext() {
  CommitPrefs();
  DestroyKeyedServices();
  if (destruction_callback_) std::move(destruction_callback_).Run();
}

namespace {

// A partition name as one folder name: letters, digits, '-' and '_' stay, every other byte is written %XX, so
// that no name leaves the partitions folder or names another one.
std::string PartitionFolderName(const std::string& partition) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string folder;
  for (unsigned char c : partition) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      folder += static_cast<char>(c);
    } else {
      folder += '%';
      folder += kHexDigits[c >> 4];
      folder += kHexDigits[c & 0xF];
    }
  }
  return folder;
}

}  // namespace

base::FilePath SessionContext::GetPath() const {
  if (IsOffTheRecord()) return {};
  base::FilePath user_data;
  if (!base::PathService::Get(runtime::DIR_SESSION_DATA, &user_data)) return {};
  if (partition().empty()) return user_data;
  return user_data.Append("Partitions").Append(PartitionFolderName(partition()));
}

prefs::PrefService* SessionContext::GetPrefs() {
  if (prefs_) return prefs_.get();
  auto registry = base::MakeRefCounted<prefs::PrefRegistrySimple>();
  registry->RegisterDictionaryPref(browser::kFileSystemPathsPref);
  const base::FilePath folder = GetPath();
  auto store =
      base::MakeRefCounted<prefs::JsonPrefStore>(folder.empty() ? base::FilePath() : folder.Append("Preferences"),
                                                 base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()}));
  if (!folder.empty()) {
    // A profile's settings are read once, before anything uses them; its folder is made for their writes.
    base::ScopedAllowBlocking allow_blocking;
    base::CreateDirectory(folder);
    store->ReadPrefs();
  }
  prefs_ = std::make_unique<prefs::PrefService>(std::move(registry), std::move(store), nullptr);
  return prefs_.get();
}

void SessionContext::CommitPrefs() {
  if (prefs_ && !GetPath().empty()) prefs_->CommitPendingWrite();
}

}  // namespace browser
