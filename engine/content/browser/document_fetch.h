#pragma once

// Loads one document or sub-resource for a frame through a URL-loader factory, whole: follows redirects the
// owner allows, reads the body to its end, and reports once (net error, MIME type, headers, bytes). The
// report never runs after the fetch is destroyed.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/resource_request.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"
#include "engine/net/url_loader_factory.h"

namespace content {

class DocumentFetch : public net::UrlLoaderClient {
 public:
  struct Result {
    int net_error = 0;
    std::string mime_type;
    scoped_refptr<net::HttpResponseHeaders> headers;
    std::vector<uint8_t> body;
  };
  // True follows the redirect to the URL given; false ends the fetch with net::ERR_ABORTED.
  using RedirectCallback = base::RepeatingCallback<bool(const net::Url& new_url)>;
  using DoneCallback = base::OnceCallback<void(Result result)>;

  DocumentFetch(net::UrlLoaderFactory* factory, net::ResourceRequest request, RedirectCallback on_redirect,
                DoneCallback on_done);
  DocumentFetch(const DocumentFetch&) = delete;
  DocumentFetch& operator=(const DocumentFetch&) = delete;
  ~DocumentFetch() override;

  // net::UrlLoaderClient:
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info, net::UrlResponseHead head) override;
  void OnReceiveResponse(net::UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                         std::optional<std::string> cached_metadata) override;
  void OnComplete(const net::UrlLoaderCompletionStatus& status) override;

 private:
  void OnBodyReadable();
  void OnLoaderGone();
  void MaybeFinish();
  void Finish(int net_error);

  ipc::Remote<net::UrlLoader> loader_;
  ipc::Receiver<net::UrlLoaderClient> client_receiver_{this};
  RedirectCallback on_redirect_;
  DoneCallback on_done_;
  Result result_;
  ipc::DataPipeConsumerHandle body_;
  bool body_done_ = true;
  bool completed_ = false;
  int completion_error_ = 0;
  base::WeakPtrFactory<DocumentFetch> weak_factory_{this};
};

}  // namespace content
