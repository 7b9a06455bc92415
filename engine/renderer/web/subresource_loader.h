#pragma once

// A frame's requests in flight: each runs through the frame's client (and so the frame's URL-loader factory)
// and its answer comes back on the renderer's task loop, to the document that asked. A new document or the
// frame's end drops every answer still to come, so none reaches a document it was not asked for. Loads that
// delay the document's load event (images, style sheets) are counted; the client hears when the last ends.
//
// One per frame, owned by it; render thread only.

#include <map>

#include "engine/base/memory/weak_ptr.h"
#include "engine/renderer/web/resource_fetch.h"

namespace web {

class Frame;

class SubresourceLoader {
 public:
  explicit SubresourceLoader(Frame& frame) : frame_(frame) {}
  SubresourceLoader(const SubresourceLoader&) = delete;
  SubresourceLoader& operator=(const SubresourceLoader&) = delete;

  // `done` hears the answer, unless the document is replaced first. Without a client the request fails.
  void Start(ResourceFetchRequest request, bool delays_load, ResourceFetchCallback done);
  int loads_delaying_load() const { return loads_delaying_load_; }
  // The document goes: answers still to come are dropped.
  void CancelAll();

 private:
  void Finish(bool delays_load, ResourceFetchCallback done, ResourceFetchResponse response);

  Frame& frame_;
  int loads_delaying_load_ = 0;
  base::WeakPtrFactory<SubresourceLoader> weak_factory_{this};
};

}  // namespace web
