#pragma once

// A URL-loader factory that serves what a test wrote down: per URL a body with its MIME type, a redirect
// to another URL (followed only when the client asks), or no answer at all while the factory lives (a load
// that stays under way). Every request is logged by its URL, in order; a URL without an entry fails with
// net::ERR_FILE_NOT_FOUND.
//
//   testing_support::TestUrlLoaderFactory loaders;
//   loaders.Serve("test://a/", "text/html", "<p>a");
//   loaders.Redirect("test://start/", "test://a/");
//   loaders.Hold("test://slow/");
//   ipc::PendingRemote<net::UrlLoaderFactory> factory = loaders.MakeRemote();

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/net/net_errors.h"
#include "engine/net/url_loader_factory.h"

namespace testing_support {

class TestUrlLoaderFactory : public net::UrlLoaderFactory {
 public:
  void Serve(const std::string& url, std::string mime_type, std::string body) {
    entries_[url] = Entry{std::move(mime_type), std::move(body), std::string()};
  }
  void Redirect(const std::string& url, std::string target) { entries_[url] = Entry{"", "", std::move(target)}; }
  void Hold(const std::string& url) { entries_[url] = Entry{"", "", "", /*held=*/true}; }

  ipc::PendingRemote<net::UrlLoaderFactory> MakeRemote() {
    ipc::PendingRemote<net::UrlLoaderFactory> remote;
    receivers_.Add(this, remote.InitWithNewPipeAndPassReceiver());
    return remote;
  }

  void CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t, uint32_t,
                            const net::ResourceRequest& request, ipc::PendingRemote<net::UrlLoaderClient> client,
                            const net::TrafficAnnotation&) override {
    records.push_back(request);
    loaders_.push_back(std::make_unique<Loader>(this, std::move(loader), std::move(client), request.url.spec()));
  }
  void Clone(ipc::PendingReceiver<net::UrlLoaderFactory> receiver) override {
    receivers_.Add(this, std::move(receiver));
  }

  std::vector<std::string> requests;
  // The requests as the factory was given them (a followed redirect is no new one).
  std::vector<net::ResourceRequest> records;

 private:
  struct Entry {
    std::string mime_type;
    std::string body;
    std::string redirect_to;
    bool held = false;
  };

  class Loader : public net::UrlLoader {
   public:
    Loader(TestUrlLoaderFactory* factory, ipc::PendingReceiver<net::UrlLoader> loader,
           ipc::PendingRemote<net::UrlLoaderClient> client, std::string url)
        : factory_(factory), client_(std::move(client)), url_(std::move(url)) {
      receiver_.Bind(std::move(loader));
      Start();
    }
    void FollowRedirect(std::vector<std::string>, net::HttpRequestHeaders) override {
      url_ = redirect_to_;
      Start();
    }
    void SetPriority(int32_t, int32_t) override {}
    void PauseReadingBodyFromNet() override {}
    void ResumeReadingBodyFromNet() override {}

   private:
    void Start() {
      factory_->requests.push_back(url_);
      auto found = factory_->entries_.find(url_);
      if (found == factory_->entries_.end()) {
        net::UrlLoaderCompletionStatus status;
        status.error_code = net::ERR_FILE_NOT_FOUND;
        client_->OnComplete(status);
        return;
      }
      const Entry& entry = found->second;
      if (entry.held) return;
      if (!entry.redirect_to.empty()) {
        redirect_to_ = entry.redirect_to;
        net::RedirectInfo info;
        info.status_code = 302;
        info.new_method = "GET";
        info.new_url = net::Url(entry.redirect_to);
        client_->OnReceiveRedirect(info, net::UrlResponseHead());
        return;
      }
      ipc::DataPipeProducerHandle producer;
      ipc::DataPipeConsumerHandle consumer;
      ipc::CreateDataPipe(nullptr, producer, consumer);
      size_t written = 0;
      producer.WriteData(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(entry.body.data()), entry.body.size()), &written);
      producer.reset();
      net::UrlResponseHead head;
      head.mime_type = entry.mime_type;
      client_->OnReceiveResponse(std::move(head), std::move(consumer), std::nullopt);
      net::UrlLoaderCompletionStatus status;
      status.decoded_body_length = static_cast<int64_t>(written);
      client_->OnComplete(status);
    }

    TestUrlLoaderFactory* const factory_;
    ipc::Receiver<net::UrlLoader> receiver_{this};
    ipc::Remote<net::UrlLoaderClient> client_;
    std::string url_;
    std::string redirect_to_;
  };

  std::map<std::string, Entry> entries_;
  ipc::ReceiverSet<net::UrlLoaderFactory> receivers_;
  std::vector<std::unique_ptr<Loader>> loaders_;
};

}  // namespace testing_support
