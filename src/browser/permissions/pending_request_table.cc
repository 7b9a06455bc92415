/*
 * Tracks permission requests by number and collects one status per type until a request is
 * complete. Add stores a request, Answer fills it in, and both Answer and TakeAll hand finished or
 * released requests back to the caller, who runs their callbacks; the table itself runs none.
 */
#include "src/browser/permissions/pending_request_table.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/base/logging.h"

namespace browser {

// The sizes are read from the member, since the parameter of the same name has been moved from by
// then. This relies on `types` being declared before the fields sized by it.
PendingPermissionRequest::PendingPermissionRequest(std::optional<content::GlobalRenderFrameHostId> frame, Answer answer,
                                                   std::vector<content::PermissionType> types)
    : frame(frame),
      answer(std::move(answer)),
      types(std::move(types)),
      results(this->types.size(), content::PermissionStatus::kDenied),
      answered(this->types.size(), false),
      remaining(this->types.size()) {}

PendingPermissionRequest::PendingPermissionRequest(PendingPermissionRequest&&) = default;
PendingPermissionRequest::~PendingPermissionRequest() = default;

PendingRequestTable::PendingRequestTable() = default;
PendingRequestTable::~PendingRequestTable() = default;

bool PendingRequestTable::exhausted() const { return next_id_ == std::numeric_limits<int32_t>::max(); }

int32_t PendingRequestTable::Add(PendingPermissionRequest request) {
  // Callers must check exhausted() first: adding beyond the last number ends the process.
  CHECK(!exhausted());
  const int32_t id = next_id_++;
  entries_.emplace(id, std::make_unique<PendingPermissionRequest>(std::move(request)));
  return id;
}

std::optional<PendingPermissionRequest> PendingRequestTable::Answer(int32_t id, size_t index,
                                                                    content::PermissionStatus status) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  PendingPermissionRequest& request = *it->second;
  // Without the second test a repeated answer would lower `remaining` twice and complete the
  // request while another type is still open.
  if (index >= request.types.size() || request.answered[index]) return std::nullopt;
  request.answered[index] = true;
  request.results[index] = status;
  if (--request.remaining > 0) return std::nullopt;
  // Moved out before the erase, which destroys the entry that `request` refers to.
  PendingPermissionRequest done = std::move(request);
  entries_.erase(it);
  return done;
}

std::vector<PendingPermissionRequest> PendingRequestTable::TakeAll() {
  std::vector<int32_t> ids;
  ids.reserve(entries_.size());
  for (const auto& [id, request] : entries_) ids.push_back(id);
  // The map has no order of its own; sorting the numbers gives the order in which requests were
  // added.
  std::sort(ids.begin(), ids.end());
  std::vector<PendingPermissionRequest> taken;
  taken.reserve(ids.size());
  for (int32_t id : ids) taken.push_back(std::move(*entries_[id]));
  entries_.clear();
  return taken;
}

}  // namespace browser
