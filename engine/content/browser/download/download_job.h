#pragma once

// The transfer of one download: a load through the profile's URL-loader factory that follows every redirect
// (telling its client of each), hands the response head over and then, once the client asks for it, the body
// piece by piece as it arrives, and reports the end once: net::OK when the whole body arrived, else the net
// error. Destroying the job closes the load. The client's calls may destroy the job.
//
// UI thread.

#include <memory>
#include <string>

#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/resource_request.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"
#include "engine/net/url_loader_factory.h"

namespace content {

class DownloadJob : public net::UrlLoaderClient {
 public:
  class Client {
   public:
    virtual void OnJobRedirect(const net::Url& url) = 0;
    virtual void OnJobResponse(const net::UrlResponseHead& head) = 0;
    virtual void OnJobData(std::string bytes) = 0;
    virtual void OnJobComplete(int net_error) = 0;

   protected:
    virtual ~Client() = default;
  };

  // Starts at once; `client` may be replaced (set_client) before the response arrives.
  DownloadJob(net::UrlLoaderFactory* factory, const net::ResourceRequest& request, Client* client);
  DownloadJob(const DownloadJob&) = delete;
  DownloadJob& operator=(const DownloadJob&) = delete;
  ~DownloadJob() override;

  void set_client(Client* client) { client_ = client; }
  // The body flows to the client from now on.
  void StartReading();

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

  Client* client_;
  ipc::Remote<net::UrlLoader> loader_;
  ipc::Receiver<net::UrlLoaderClient> client_receiver_{this};
  ipc::DataPipeConsumerHandle body_;
  bool reading_ = false;
  bool body_done_ = false;
  bool has_response_ = false;
  bool completed_ = false;
  bool finished_ = false;
  int completion_error_ = 0;
  base::WeakPtrFactory<DownloadJob> weak_factory_{this};
};

}  // namespace content
