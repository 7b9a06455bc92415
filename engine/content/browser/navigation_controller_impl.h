#pragma once

// The engine's history of one page (main-frame documents; a frame's own loads make no entries).

#include <memory>
#include <vector>

#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/navigation_entry.h"

namespace content {

class WebContentsImpl;

class NavigationControllerImpl : public NavigationController {
 public:
  explicit NavigationControllerImpl(WebContentsImpl* page);
  ~NavigationControllerImpl() override;

  // NavigationController:
  base::WeakPtr<NavigationHandle> LoadURLWithParams(const LoadURLParams& params) override;
  void Reload(ReloadType reload_type, bool check_for_repost) override;
  bool CanGoBack() const override { return CanGoToOffset(-1); }
  bool CanGoForward() const override { return CanGoToOffset(1); }
  bool CanGoToOffset(int offset) const override;
  void GoBack() override { GoToOffset(-1); }
  void GoForward() override { GoToOffset(1); }
  void GoToOffset(int offset) override;
  void GoToIndex(int index) override;
  int GetEntryCount() const override { return static_cast<int>(entries_.size()); }
  int GetCurrentEntryIndex() const override;
  int GetLastCommittedEntryIndex() const override { return last_committed_index_; }
  NavigationEntry* GetEntryAtIndex(int index) const override;
  NavigationEntry* GetLastCommittedEntry() const override { return GetEntryAtIndex(last_committed_index_); }
  NavigationEntry* GetPendingEntry() const override;
  NavigationEntry* GetVisibleEntry() const override;
  bool CanPruneAllButLastCommitted() const override { return last_committed_index_ >= 0; }
  void PruneAllButLastCommitted() override;
  void DiscardNonCommittedEntries() override;
  bool in_navigation() const override { return in_navigation_; }

  // A main-frame commit for `entry`: the pending one, an existing one of the history (which stays where it is
  // and takes the navigation's `transition`), or null for a move within the document that adds an entry of its
  // own. A new document gets a new document sequence number; a move within it keeps the committed entry's.
  // Returns the committed entry.
  NavigationEntry* CommitEntry(NavigationEntry* entry, const net::Url& url, bool same_document,
                               PageTransition transition, int* previous_index);

 private:
  base::WeakPtr<NavigationHandle> Navigate(NavigationEntry* entry, const LoadURLParams& params);

  WebContentsImpl* const page_;
  std::vector<std::unique_ptr<NavigationEntry>> entries_;
  int last_committed_index_ = -1;
  // A new entry waiting for its commit, or the index of the history entry being returned to.
  std::unique_ptr<NavigationEntry> pending_entry_;
  int pending_entry_index_ = -1;
  bool in_navigation_ = false;
  int64_t next_document_sequence_number_ = 1;
};

}  // namespace content
