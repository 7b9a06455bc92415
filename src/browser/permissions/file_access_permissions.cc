/*
 * Keeps a profile's grants by origin and path, screens chosen paths, and remembers the folders
 * that pickers returned last. Both grant getters go through GrantFor, which reuses or makes a
 * grant and then applies what the user's action implies; the maps do not own the grants, which
 * report back through ForgetGrant when they are destroyed. Screening runs from
 * ConfirmSensitiveEntryAccess over the thread pool to OnPathScreened, which may put a blocked path
 * to the session's listener.
 */
#include "src/browser/permissions/file_access_permissions.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "src/browser/permissions/blocked_paths.h"
#include "src/browser/permissions/file_access_grant.h"
#include "src/browser/session/api/session.h"
#include "src/browser/session/session_context.h"

namespace browser {
namespace {

using content::FileSystemHandleKind;
using content::FileSystemUserAction;
using Status = content::FileSystemAccessPermissionGrant::Status;
using ScreeningResult = content::FileSystemAccessPermissionContext::ScreeningResult;

// One screening's answer: it runs once, and a screening nobody answered (the answer function collected unrun)
// aborts, from a task of its own.
class ScreeningAnswer : public base::RefCounted<ScreeningAnswer> {
 public:
  explicit ScreeningAnswer(base::OnceCallback<void(ScreeningResult)> callback) : callback_(std::move(callback)) {}
  void Run(ScreeningResult result) {
    // Moving the callback out leaves it null, so a second answer finds nothing to run and the
    // destructor posts nothing.
    if (callback_) std::move(callback_).Run(result);
  }

 private:
  friend class base::RefCounted<ScreeningAnswer>;
  ~ScreeningAnswer() {
    if (!callback_) return;
    // The last reference can be dropped in the middle of other code, so the abort is posted
    // instead of run from inside the destructor.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(std::move(callback_), ScreeningResult::kAbort));
  }

  base::OnceCallback<void(ScreeningResult)> callback_;
};

// The match is exact and case-sensitive: "deny", "Allow" and an empty text all end as an abort.
ScreeningResult ResultOfAnswer(const std::string& answer) {
  if (answer == "allow") return ScreeningResult::kAllowed;
  if (answer == "tryAgain") return ScreeningResult::kTryAgain;
  return ScreeningResult::kAbort;
}

// The key a picker id is remembered under.
std::string PickerKey(const std::string& id) {
  // The prefix keeps a page's own ids apart from the default key: an id "default-id" is stored as
  // "picker:default-id".
  return id.empty() ? std::string(FileAccessPermissions::kDefaultPickerId)
                    : FileAccessPermissions::kNamedPickerIdPrefix + id;
}

}  // namespace

FileAccessPermissions::FileAccessPermissions(SessionContext* profile) : profile_(profile) {}

FileAccessPermissions::~FileAccessPermissions() = default;

scoped_refptr<content::FileSystemAccessPermissionGrant> FileAccessPermissions::GetReadPermissionGrant(
    const net::Origin& origin, const base::FilePath& path, FileSystemHandleKind kind, FileSystemUserAction action) {
  return GrantFor(origin, path, kind, action, /*write=*/false);
}

scoped_refptr<content::FileSystemAccessPermissionGrant> FileAccessPermissions::GetWritePermissionGrant(
    const net::Origin& origin, const base::FilePath& path, FileSystemHandleKind kind, FileSystemUserAction action) {
  return GrantFor(origin, path, kind, action, /*write=*/true);
}

scoped_refptr<content::FileSystemAccessPermissionGrant> FileAccessPermissions::GrantFor(const net::Origin& origin,
                                                                                        const base::FilePath& path,
                                                                                        FileSystemHandleKind kind,
                                                                                        FileSystemUserAction action,
                                                                                        bool write) {
  scoped_refptr<FileAccessGrant> grant;
  // An opaque origin is new each time: nothing of it is kept.
  GrantMap* grants = nullptr;
  if (!origin.opaque()) {
    OriginGrants& origin_grants = grants_[origin.Serialize()];
    grants = write ? &origin_grants.write : &origin_grants.read;
    auto it = grants->find(path);
    // A stored grant is reused whatever its status, so a denial also holds for later handles on
    // the same path, unless the action below grants it.
    if (it != grants->end() && it->second->kind() == kind) {
      grant = it->second;
    } else if (it != grants->end()) {
      // The entry is of the other kind now: the old grant ends.
      it->second->SetStatus(Status::kDenied);
      // This frees the place for the new grant. When the old one is destroyed later, ForgetGrant
      // finds another pointer under the path, or none, and leaves the map alone.
      grants->erase(it);
    }
  }
  if (!grant) {
    grant = base::MakeRefCounted<FileAccessGrant>(weak_factory_.GetWeakPtr(), origin, kind, write, path);
    // The map gets a bare pointer; the reference returned to the caller is what keeps the grant
    // alive.
    if (grants) {
      (*grants)[path] = grant.get();
      // Looked up only when a grant is made: a folder granted later does not change the grants
      // that already exist below it.
      if (HasGrantedAncestor(*grants, path)) grant->SetStatus(Status::kGranted);
    }
  }
  // What the user did grants what it implies.
  const bool directory = kind == FileSystemHandleKind::kDirectory;
  // Saving a file thus grants both its write and its read grant, opening it only the read one.
  // Opening a folder grants nothing by itself, while dropping one grants reading it.
  const bool implied =
      write ? action == FileSystemUserAction::kSave
            : ((action == FileSystemUserAction::kOpen || action == FileSystemUserAction::kSave) && !directory) ||
                  action == FileSystemUserAction::kDragAndDrop;
  // This covers reused grants too: opening a file again turns its denied read grant into a granted
  // one.
  if (implied) grant->SetStatus(Status::kGranted);
  return grant;
}

// Climbs from the parent folder: for /a/b/c it looks up /a/b and /a, and stops at /, which is its
// own parent. The caller passes the read or the write map, so a folder granted for reading lifts
// no write grant below it.
bool FileAccessPermissions::HasGrantedAncestor(const GrantMap& grants, const base::FilePath& path) const {
  // The top of the path never counts.
  for (base::FilePath parent = path.DirName(); parent != parent.DirName(); parent = parent.DirName()) {
    auto it = grants.find(parent);
    if (it != grants.end() && it->second->GetStatus() == Status::kGranted) return true;
  }
  return false;
}

// Looks through every origin and compares pointers, not just paths: another origin's grant, or one
// that replaced this one, can stand under the same path and must stay.
void FileAccessPermissions::ForgetGrant(FileAccessGrant* grant) {
  for (auto& [origin, origin_grants] : grants_) {
    for (GrantMap* grants : {&origin_grants.read, &origin_grants.write}) {
      auto it = grants->find(grant->GetPath());
      if (it != grants->end() && it->second == grant) grants->erase(it);
    }
  }
}

void FileAccessPermissions::ConfirmSensitiveEntryAccess(const net::Origin& origin, PathKind path_kind,
                                                        const base::FilePath& path, FileSystemHandleKind kind,
                                                        FileSystemUserAction action,
                                                        content::GlobalRenderFrameHostId /*frame*/,
                                                        base::OnceCallback<void(ScreeningResult result)> callback) {
  if (path_kind == PathKind::kExternal) {
    // An external path is not compared with any rule and is allowed before this call returns;
    // other paths are answered later, from the reply.
    return OnPathScreened(origin, path, kind, action, std::move(callback), /*blocked=*/false);
  }
  // Besides the table: everything in the folder that holds the profile's data.
  std::vector<BlockedPathRule> rules;
  // With profile data in /data/app/one, the rule blocks everything below /data/app, the sibling
  // folders included. An empty profile path has no parent folder to block, so it adds no rule.
  if (!profile_->GetPath().empty()) rules.push_back({profile_->GetPath().DirName(), BlockedPathRule::kBlockAll});
  // The pool task works on its own copies of the path and rules and touches no member, since this
  // object belongs to the UI thread. The reply comes back there through a weak pointer.
  base::ThreadPool::PostTaskAndReplyWithResult(
      {base::MayBlock()},
      base::BindOnce(
          [](base::FilePath path, bool directory, std::vector<BlockedPathRule> rules) {
            std::vector<BlockedPathRule> table = BlockedPathTable();
            rules.insert(rules.end(), table.begin(), table.end());
            return IsBlockedPath(path, directory, rules);
          },
          path, kind == FileSystemHandleKind::kDirectory, std::move(rules)),
      base::BindOnce(&FileAccessPermissions::OnPathScreened, weak_factory_.GetWeakPtr(), origin, path, kind, action,
                     std::move(callback)));
}

void FileAccessPermissions::OnPathScreened(const net::Origin& origin, const base::FilePath& path,
                                           FileSystemHandleKind kind, FileSystemUserAction action,
                                           base::OnceCallback<void(ScreeningResult)> callback, bool blocked) {
  if (!blocked) return std::move(callback).Run(ScreeningResult::kAllowed);
  api::Session* session = api::Session::FromBrowserContext(profile_);
  // Nobody to ask: a blocked path is not handed out.
  if (action == FileSystemUserAction::kNone || !session) return std::move(callback).Run(ScreeningResult::kAbort);
  // The callback moves into a shared holder because either the listener's answer function or the
  // fallback below may settle it; the first to do so wins.
  auto answer = base::MakeRefCounted<ScreeningAnswer>(std::move(callback));
  const std::string site = origin.opaque() ? std::string("null") : origin.Serialize() + "/";
  const bool heard = session->EmitBlockedPathChosen(
      site, kind == FileSystemHandleKind::kDirectory, path.value(),
      base::BindOnce([](scoped_refptr<ScreeningAnswer> answer, std::string text) { answer->Run(ResultOfAnswer(text)); },
                     answer));
  // When a listener heard the event, the reference held here ends with this method. From then on
  // the answer function alone keeps the holder alive, and dropping it unrun brings the abort.
  if (!heard) answer->Run(ScreeningResult::kAbort);
}

void FileAccessPermissions::SetLastPickedDirectory(const net::Origin& origin, const std::string& id,
                                                   const base::FilePath& path, PathKind kind) {
  base::Value::Dict& ids = picked_directories_[origin.Serialize()];
  base::Value::Dict entry;
  entry.Set("path", path.value());
  entry.Set("kind", static_cast<int>(kind));
  entry.Set("time", now_().InMillisecondsFSinceUnixEpoch());
  // Setting a known key replaces its entry, so picking again under the same id renews its time and
  // takes no further place.
  ids.Set(PickerKey(id), std::move(entry));
  // The oldest named ids go beyond the limit, the one of pickers without an id never.
  std::vector<std::pair<double, std::string>> named;
  for (const auto [key, value] : ids) {
    if (key == kDefaultPickerId) continue;
    const base::Value::Dict* fields = value.GetIfDict();
    const std::optional<double> time = fields ? fields->FindDouble("time") : std::nullopt;
    // An entry without a readable time sorts before all others and is the first to be dropped.
    named.emplace_back(time.value_or(-std::numeric_limits<double>::infinity()), key);
  }
  if (named.size() <= kRememberedIdLimit) return;
  std::sort(named.begin(), named.end());
  // With 33 named ids one is removed, the one with the smallest time; equal times go by key. The
  // keys were copied out first so that the dictionary is not changed while it is being walked.
  for (size_t i = 0; i < named.size() - kRememberedIdLimit; ++i) ids.Remove(named[i].second);
}

content::FileSystemAccessPermissionContext::PathInfo FileAccessPermissions::GetLastPickedDirectory(
    const net::Origin& origin, const std::string& id) {
  auto it = picked_directories_.find(origin.Serialize());
  if (it == picked_directories_.end()) return {};
  const base::Value::Dict* entry = it->second.FindDict(PickerKey(id));
  if (!entry) return {};
  const std::string* path = entry->FindString("path");
  const std::optional<int> kind = entry->FindInt("kind");
  // A missing kind compares unequal to 1 and so reads as local; a missing path reads as an empty
  // one.
  return {path ? base::FilePath(*path) : base::FilePath(), kind == 1 ? PathKind::kExternal : PathKind::kLocal};
}

}  // namespace browser
