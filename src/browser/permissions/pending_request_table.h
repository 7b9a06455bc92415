#pragma once

// The permission requests a profile's request handler has not answered whole: each one is numbered (1, 2, 3,
// ... never reused) when it reaches the handler, keeps one status per permission type (each refused until the
// handler answers it) and answers its requester once, when its last type is answered or when the table lets it
// go with what it holds.
//
//   int32_t id = table.Add(std::move(request));
//   table.Answer(id, 1, content::PermissionStatus::kGranted);   // completes the request when it was the last
//
// UI thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/content/browser/global_routing_id.h"
#include "engine/content/common/permission_type.h"

namespace browser {

struct PendingPermissionRequest {
  using Answer = base::OnceCallback<void(const std::vector<content::PermissionStatus>& statuses)>;

  PendingPermissionRequest(std::optional<content::GlobalRenderFrameHostId> frame, Answer answer,
                           std::vector<content::PermissionType> types);
  PendingPermissionRequest(PendingPermissionRequest&&);
  ~PendingPermissionRequest();

  // None for a request of no frame.
  std::optional<content::GlobalRenderFrameHostId> frame;
  Answer answer;
  std::vector<content::PermissionType> types;
  std::vector<content::PermissionStatus> results;
  // One answer per type: a second one for the same type counts for nothing.
  std::vector<bool> answered;
  size_t remaining;
};

class PendingRequestTable {
 public:
  PendingRequestTable();
  PendingRequestTable(const PendingRequestTable&) = delete;
  PendingRequestTable& operator=(const PendingRequestTable&) = delete;
  ~PendingRequestTable();

  // Once every number was given out no request can be added: the counter never wraps.
  bool exhausted() const;
  // The request's number. Not once exhausted.
  int32_t Add(PendingPermissionRequest request);
  bool Contains(int32_t id) const { return entries_.contains(id); }
  // Records the status of the type at `index`; the request answers and leaves the table with its last type.
  // An id that is gone, an index out of range or a type answered before change nothing. Returns the request
  // that completed, its answer still to run, for the caller to run once the table is consistent.
  std::optional<PendingPermissionRequest> Answer(int32_t id, size_t index, content::PermissionStatus status);
  // Every request, taken out of the table (in id order); the table is empty after.
  std::vector<PendingPermissionRequest> TakeAll();
  bool empty() const { return entries_.empty(); }

 private:
  int32_t next_id_ = 1;
  std::unordered_map<int32_t, std::unique_ptr<PendingPermissionRequest>> entries_;
};

}  // namespace browser
