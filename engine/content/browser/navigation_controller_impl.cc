/*
 * Runs a page's history as a list of entries plus at most one target in progress. A load creates
 * pending_entry_, while a history move or reload only sets pending_entry_index_ to an entry
 * already in the list. Both then go to the page, which either starts a navigation or moves within
 * the document. CommitEntry turns the target into the last committed entry; until then the
 * committed index stays put.
 */
#include "engine/content/browser/navigation_controller_impl.h"

#include <utility>

#include "engine/content/browser/web_contents_impl.h"

namespace content {

NavigationController::LoadURLParams::LoadURLParams(net::Url url) : url(std::move(url)) {}
NavigationController::LoadURLParams::LoadURLParams(const LoadURLParams&) = default;
NavigationController::LoadURLParams& NavigationController::LoadURLParams::operator=(const LoadURLParams&) = default;
NavigationController::LoadURLParams::~LoadURLParams() = default;

NavigationControllerImpl::NavigationControllerImpl(WebContentsImpl* page) : page_(page) {}
NavigationControllerImpl::~NavigationControllerImpl() = default;

base::WeakPtr<NavigationHandle> NavigationControllerImpl::LoadURLWithParams(const LoadURLParams& params) {
  // A nested start is refused before anything is discarded, so the pending entry of the outer one
  // survives.
  if (in_navigation_ || !params.url.is_valid()) return nullptr;
  if (params.frame_tree_node_id != -1) {
    FrameTreeNode* node = FrameTreeNode::GloballyFindByID(params.frame_tree_node_id);
    if (!node || WebContentsImpl::FromFrameTreeNode(node) != page_) return nullptr;
    // A subframe load passes no entry and leaves the pending state alone.
    if (!node->IsMainFrame()) return page_->StartNavigation(node, params, nullptr);
  }
  DiscardNonCommittedEntries();
  if (page_->IsSameDocumentLoad(params)) {
    // Only the fragment changes: the document stays, and the move makes its entry when it commits.
    in_navigation_ = true;
    // The call below may destroy the page and this controller with it, so the flag is touched only
    // if the weak pointer still holds.
    base::WeakPtr<WebContentsImpl> page = page_->GetWeakPtr();
    page_->NavigateSameDocument(params, nullptr);
    if (page) in_navigation_ = false;
    return nullptr;
  }
  // Stored before the start, so the entry already counts as pending and visible while the
  // navigation is being started.
  pending_entry_ = std::make_unique<NavigationEntry>(params.url, params.referrer, params.transition_type);
  return Navigate(pending_entry_.get(), params);
}

base::WeakPtr<NavigationHandle> NavigationControllerImpl::Navigate(NavigationEntry* entry,
                                                                   const LoadURLParams& params) {
  in_navigation_ = true;
  base::WeakPtr<WebContentsImpl> page = page_->GetWeakPtr();
  base::WeakPtr<NavigationHandle> handle = page_->StartNavigation(page_->root(), params, entry);
  if (page) in_navigation_ = false;
  return handle;
}

void NavigationControllerImpl::Reload(ReloadType reload_type, bool check_for_repost) {
  NavigationEntry* entry = GetLastCommittedEntry();
  if (!entry) return;
  DiscardNonCommittedEntries();
  // The target is the committed entry itself, so the commit finds it in the list and adds nothing.
  pending_entry_index_ = last_committed_index_;
  LoadURLParams params(entry->GetURL());
  params.transition_type = kPageTransitionReload;
  Navigate(entry, params);
}

bool NavigationControllerImpl::CanGoToOffset(int offset) const {
  // Counts from a pending history move if there is one: with entry 2 committed and a move to 1
  // pending, another step back aims at 0.
  const int index = GetCurrentEntryIndex() + offset;
  return index >= 0 && index < GetEntryCount();
}

void NavigationControllerImpl::GoToOffset(int offset) {
  if (CanGoToOffset(offset)) GoToIndex(GetCurrentEntryIndex() + offset);
}

void NavigationControllerImpl::GoToIndex(int index) {
  if (index < 0 || index >= GetEntryCount()) return;
  DiscardNonCommittedEntries();
  pending_entry_index_ = index;
  NavigationEntry* entry = entries_[index].get();
  LoadURLParams params(entry->GetURL());
  // The flag is added to how the entry was first reached; CommitEntry strips it again when a later
  // entry inherits the type.
  params.transition_type = entry->GetTransitionType() | kPageTransitionForwardBack;
  params.referrer = entry->GetReferrer();
  if (page_->IsSameDocumentHistoryMove(*entry)) {
    // An entry the committed document made: the document moves to it and stays.
    in_navigation_ = true;
    base::WeakPtr<WebContentsImpl> page = page_->GetWeakPtr();
    page_->NavigateSameDocument(params, entry);
    if (page) in_navigation_ = false;
    return;
  }
  Navigate(entry, params);
}

int NavigationControllerImpl::GetCurrentEntryIndex() const {
  return pending_entry_index_ != -1 ? pending_entry_index_ : last_committed_index_;
}

NavigationEntry* NavigationControllerImpl::GetEntryAtIndex(int index) const {
  return index >= 0 && index < GetEntryCount() ? entries_[index].get() : nullptr;
}

NavigationEntry* NavigationControllerImpl::GetPendingEntry() const {
  if (pending_entry_) return pending_entry_.get();
  return pending_entry_index_ != -1 ? entries_[pending_entry_index_].get() : nullptr;
}

NavigationEntry* NavigationControllerImpl::GetVisibleEntry() const {
  NavigationEntry* pending = GetPendingEntry();
  return pending ? pending : GetLastCommittedEntry();
}

void NavigationControllerImpl::PruneAllButLastCommitted() {
  if (!CanPruneAllButLastCommitted()) return;
  // Moved out first, since clear() would destroy it; the entry object and its unique id survive,
  // now at index 0.
  std::unique_ptr<NavigationEntry> kept = std::move(entries_[last_committed_index_]);
  entries_.clear();
  entries_.push_back(std::move(kept));
  last_committed_index_ = 0;
  pending_entry_index_ = -1;
}

void NavigationControllerImpl::DiscardNonCommittedEntries() {
  pending_entry_.reset();
  pending_entry_index_ = -1;
}

NavigationEntry* NavigationControllerImpl::CommitEntry(NavigationEntry* entry, const net::Url& url, bool same_document,
                                                       PageTransition transition, int* previous_index) {
  *previous_index = last_committed_index_;
  NavigationEntry* current = GetLastCommittedEntry();
  // Anything that is neither null nor the pending entry is looked up in the list by pointer.
  if (entry && entry != pending_entry_.get()) {
    // A history entry (back, forward, reload): it stays where it is.
    for (int i = 0; i < GetEntryCount(); ++i) {
      if (entries_[i].get() != entry) continue;
      last_committed_index_ = i;
      pending_entry_index_ = -1;
      entry->SetTransitionType(transition);
      // A reloaded or revisited document is a new one, so the entry stops sharing a number with
      // those its former document made.
      if (!same_document) entry->set_document_sequence_number(next_document_sequence_number_++);
      return entry;
    }
  }
  std::unique_ptr<NavigationEntry> committed;
  if (!same_document && entry && entry == pending_entry_.get()) {
    // The pending object itself moves into the history, so pointers to it stay valid and its
    // unique id is kept.
    committed = std::move(pending_entry_);
  } else {
    // A move within the document is reached as the document was, but not through the history.
    const PageTransition reached =
        current ? current->GetTransitionType() & ~kPageTransitionForwardBack : kPageTransitionLink;
    // The referrer starts empty, and with nothing committed the type falls back to a plain link.
    committed = std::make_unique<NavigationEntry>(url, Referrer(), reached);
    // The document, and with it its title, stays.
    if (same_document && current) committed->SetTitle(current->GetTitle());
  }
  committed->SetURL(url);
  committed->set_document_sequence_number(same_document && current ? current->document_sequence_number()
                                                                   : next_document_sequence_number_++);
  pending_entry_index_ = -1;
  // A new entry replaces everything after the committed one.
  entries_.resize(static_cast<size_t>(last_committed_index_ + 1));
  // With five entries and index 2 committed, entries 3 and 4 are dropped and the new one becomes
  // index 3. With nothing committed the index is -1, so the list is emptied first.
  entries_.push_back(std::move(committed));
  last_committed_index_ = GetEntryCount() - 1;
  return entries_.back().get();
}

}  // namespace content
