/*
 * Loads a URL through the utility process's network state and replies with the error code, MIME
 * type and body. Fetch installs the given factory in that state and starts a Load, which acts as
 * the loader's client and gathers the result. The completion and the end of the body come over
 * separate pipes, in either order, so both call MaybeFinish, and the later one sends the reply.
 */
#include "src/utility/test_controls/network_probe_service.h"

#include <span>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/remote.h"
#include "engine/net/net_errors.h"
#include "engine/net/resource_request.h"
#include "engine/net/url.h"
#include "engine/net/url_loader_client.h"
#include "src/utility/utility_process_object.h"

namespace test_controls {

// One load: the head, the body to its end and the completion, then the reply.
class NetworkProbeService::Load : public net::UrlLoaderClient {
 public:
  using Reply = base::OnceCallback<void(int32_t, std::string, std::string)>;

  explicit Load(Reply reply) : reply_(std::move(reply)) {}

  ipc::PendingRemote<net::UrlLoaderClient> BindNewRemote() {
    ipc::PendingRemote<net::UrlLoaderClient> remote = receiver_.BindNewPipeAndPassRemote();
    // Unretained: the receiver is a member.
    receiver_.set_disconnect_handler(base::BindOnce(&Load::OnLoaderGone, base::Unretained(this)));
    return remote;
  }
  ipc::Remote<net::UrlLoader>& loader() { return loader_; }

  void OnReceiveResponse(net::UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                         std::optional<std::string>) override {
    mime_type_ = head.mime_type;
    body_pipe_ = std::move(body);
    body_pipe_.SetReadableCallback(base::BindRepeating(&Load::ReadBody, base::Unretained(this)));
  }
  void OnComplete(const net::UrlLoaderCompletionStatus& status) override {
    // The error is only kept here: the reply may have to wait for the rest of the body.
    error_ = status.error_code;
    completed_ = true;
    MaybeFinish();
  }

 private:
  void ReadBody() {
    uint8_t buffer[4096];
    size_t read = 0;
    // Drains what the pipe holds now. A body of 10000 bytes already there can come as 4096, 4096
    // and 1808.
    while (true) {
      const ipc::Result result = body_pipe_.ReadData(std::span<uint8_t>(buffer), &read);
      if (result == ipc::Result::kOk) {
        body_.append(reinterpret_cast<const char*>(buffer), read);
        continue;
      }
      // Taken as the end of the body. Any other result but kOk just returns, and the readable
      // callback runs ReadBody again later.
      if (result == ipc::Result::kFailedPrecondition) {
        body_pipe_.reset();
        body_ended_ = true;
        MaybeFinish();
      }
      return;
    }
  }
  // The loader closes the client's pipe once it has completed, while the body may still be on its way.
  void OnLoaderGone() {
    // With no completion to wait for, the reply goes out now, with whatever has arrived of the
    // body.
    if (!completed_) Finish(net::ERR_FAILED);
  }
  void MaybeFinish() {
    // A load that fails before its response has no valid body pipe, so its completion alone is
    // enough. With a body, the pipe stays valid until ReadBody sees its end.
    if (completed_ && (body_ended_ || !body_pipe_.is_valid())) Finish(error_);
  }
  void Finish(int error) {
    // Running the moved callback empties it, so a later call finds no reply to run and at most one
    // is sent.
    if (reply_) std::move(reply_).Run(error, mime_type_, body_);
  }

  Reply reply_;
  ipc::Receiver<net::UrlLoaderClient> receiver_{this};
  ipc::Remote<net::UrlLoader> loader_;
  ipc::DataPipeConsumerHandle body_pipe_;
  std::string mime_type_;
  std::string body_;
  int error_ = net::ERR_FAILED;
  bool completed_ = false;
  bool body_ended_ = false;
};

NetworkProbeService::NetworkProbeService(ipc::PendingReceiver<utility_ipc::NetworkProbe> receiver) {
  receiver_.Bind(std::move(receiver));
  // Unretained: the receiver is a member and runs nothing once it is gone.
  receiver_.set_disconnect_handler(base::BindOnce(&NetworkProbeService::OnPipeClosed, base::Unretained(this)));
}

NetworkProbeService::~NetworkProbeService() = default;

void NetworkProbeService::OnPipeClosed() { NotifyDone(0); }

void NetworkProbeService::Fetch(ipc::PendingRemote<net::UrlLoaderFactory> factory, std::string url,
                                base::OnceCallback<void(int32_t, std::string, std::string)> reply) {
  utility::UtilityNetworkState* state = utility::UtilityProcessObject::Get()->network_state();
  // This changes the state for the whole process, beyond this load: the empty second argument
  // drops any host resolver it held, and the flag becomes false.
  state->Initialize(std::move(factory), {}, /*auth_requests_through_main_process=*/false);
  // Destroys the Load of an earlier Fetch, so one load exists at a time. The new one must exist
  // before the call below, which binds both of its pipe ends.
  load_ = std::make_unique<Load>(std::move(reply));
  net::ResourceRequest request;
  request.url = net::Url(url);
  state->GetSharedUrlLoaderFactory()->CreateLoaderAndStart(load_->loader().BindNewPipeAndPassReceiver(), 0, 0, request,
                                                           load_->BindNewRemote(), {});
}

}  // namespace test_controls
