/*
 * Passes requests to the frame's client and wraps each callback in Finish, which keeps the count
 * of load-delaying requests.
 */
#include "engine/renderer/web/subresource_loader.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/net/net_errors.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"

namespace web {

// The default for clients without a fetcher: fails before returning.
void FrameClient::FetchResource(Frame&, ResourceFetchRequest request, ResourceFetchCallback done) {
  ResourceFetchResponse failed;
  failed.net_error = net::ERR_FAILED;
  failed.url = request.url;
  std::move(done).Run(std::move(failed));
}

void SubresourceLoader::Start(ResourceFetchRequest request, bool delays_load, ResourceFetchCallback done) {
  // Counted before the fetch, which may answer at once.
  if (delays_load) ++loads_delaying_load_;
  auto finish = base::BindOnce(&SubresourceLoader::Finish, weak_factory_.GetWeakPtr(), delays_load, std::move(done));
  if (frame_.client()) {
    frame_.client()->FetchResource(frame_, std::move(request), std::move(finish));
  } else {
    FrameClient().FetchResource(frame_, std::move(request), std::move(finish));
  }
}

void SubresourceLoader::CancelAll() {
  weak_factory_.InvalidateWeakPtrs();
  // Dropped answers never reach Finish, so their counts are cleared here.
  loads_delaying_load_ = 0;
}

void SubresourceLoader::Finish(bool delays_load, ResourceFetchCallback done, ResourceFetchResponse response) {
  base::WeakPtr<SubresourceLoader> alive = weak_factory_.GetWeakPtr();
  std::move(done).Run(std::move(response));  // may replace the document or end the frame
  // If `done` led to CancelAll, the count is already zero and must not drop further.
  if (!alive || !delays_load) return;
  // Lowered after `done`, so a load it starts keeps the count above zero: 1, 2, then 1.
  if (--loads_delaying_load_ == 0 && frame_.client()) frame_.client()->DidFinishLoadsDelayingLoad(frame_);
}

}  // namespace web
