/*
 * Runs a WebSocket client on a thread of its own and brings its events back to the sequence that
 * started it. Connection owns the thread and a Core; Core::Run resolves the host, starts the
 * connect and stays in context_.run(), where OnConnect leads to OnHandshake and then to a loop of
 * Read and OnRead. Send, Close and Stop enter that thread through asio::post, so Core's flags and
 * queue need no lock. Reports go the other way through `post_`, as tasks that check a weak pointer
 * before they touch the delegate.
 */
#include "engine/net/websocket_connection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/task_runner.h"
#include "engine/net/host_resolver.h"
#include "engine/net/net_errors.h"
#include "engine/net/resolve_host_parameters.h"

namespace net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

constexpr uint16_t kAbnormalClosure = 1006;

// The socket side, on the connection's thread; what it learns goes to `post`, which runs on the starting sequence.
class Core : public std::enable_shared_from_this<Core> {
 public:
  using Post = std::function<void(std::function<void(WebSocketConnection::Delegate*)>)>;

  Core(Url url, HttpRequestHeaders headers, std::vector<std::string> protocols, Post post)
      : url_(std::move(url)),
        headers_(std::move(headers)),
        protocols_(std::move(protocols)),
        post_(std::move(post)),
        stream_(context_) {}

  // The lookup blocks before the loop runs, so a Send, Close or Stop posted meanwhile waits in
  // context_ until context_.run(). That call returns, and the thread ends, when no work is left or
  // Stop ends it.
  void Run() {
    std::vector<IPEndPoint> addresses;
    if (HostResolver().Resolve(url_.host(), ResolveHostParameters(), &addresses) != OK || addresses.empty()) {
      return Fail(ERR_NAME_NOT_RESOLVED);
    }
    const uint16_t port = url_.port().empty() ? 80 : static_cast<uint16_t>(std::stoi(url_.port()));
    boost::system::error_code error;
    const asio::ip::address address = asio::ip::make_address(addresses.front().address().ToString(), error);
    if (error) return Fail(ERR_NAME_NOT_RESOLVED);
    // Each asynchronous operation's handler holds `self`, which keeps Core, and the buffers it
    // lends to Beast, alive while the operation is pending.
    auto self = shared_from_this();
    beast::get_lowest_layer(stream_).async_connect(tcp::endpoint(address, port),
                                                   [self](boost::system::error_code e) { self->OnConnect(e); });
    context_.run();
  }

  // From the starting sequence.
  void Send(bool binary, std::string data) {
    asio::post(context_, [self = shared_from_this(), binary, data = std::move(data)]() mutable {
      if (self->ended_) return;
      self->outgoing_.emplace_back(binary, std::move(data));
      if (self->open_) self->WriteNext();
    });
  }
  void Close(uint16_t code, std::string reason) {
    asio::post(context_, [self = shared_from_this(), code, reason = std::move(reason)] {
      if (self->ended_ || self->closing_) return;
      self->closing_ = true;
      if (!self->open_) {
        boost::system::error_code ignored;
        // Closing the socket makes the pending connect or handshake end with an error. Fail sets
        // ended_ before that handler can run, as both use this thread, so the delegate hears
        // ERR_ABORTED and no second failure.
        beast::get_lowest_layer(self->stream_).socket().close(ignored);
        return self->Fail(ERR_ABORTED);
      }
      self->pending_close_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
      self->CloseWhenIdle();
    });
  }
  // The connection goes: the thread ends without telling anyone.
  void Stop() {
    asio::post(context_, [self = shared_from_this()] {
      // Set before the socket closes, so the handlers aborted by the closing find it and report
      // nothing.
      self->ended_ = true;
      boost::system::error_code ignored;
      beast::get_lowest_layer(self->stream_).socket().close(ignored);
      self->context_.stop();
    });
  }

 private:
  void OnConnect(boost::system::error_code error) {
    if (ended_) return;
    if (error) return Fail(ERR_CONNECTION_REFUSED);
    std::string protocols;
    for (const std::string& protocol : protocols_) protocols += (protocols.empty() ? "" : ", ") + protocol;
    // Must be set before async_handshake, which builds the request and calls the decorator. set()
    // replaces a field of the same name, and the protocol list goes in last, so a non-empty list
    // wins over a header of that name in `headers`.
    stream_.set_option(
        websocket::stream_base::decorator([headers = headers_, protocols](websocket::request_type& request) {
          for (const HttpRequestHeaders::Header& header : headers.headers()) {
            request.set(header.name, header.value);
          }
          if (!protocols.empty()) request.set(beast::http::field::sec_websocket_protocol, protocols);
        }));
    std::string target = url_.path().empty() ? "/" : url_.path();
    if (url_.has_query()) target += "?" + url_.query();
    const std::string host = url_.host() + (url_.port().empty() ? "" : ":" + url_.port());
    auto self = shared_from_this();
    stream_.async_handshake(response_, host, target, [self](boost::system::error_code e) { self->OnHandshake(e); });
  }

  void OnHandshake(boost::system::error_code error) {
    if (ended_) return;
    // A response came: an accepted upgrade, or a refusal such as 401.
    if (!error || error == websocket::error::upgrade_declined) {
      const std::string reason(response_.reason());
      auto headers = base::MakeRefCounted<HttpResponseHeaders>("HTTP/1.1 " + std::to_string(response_.result_int()) +
                                                               (reason.empty() ? "" : " " + reason));
      for (const auto& field : response_) {
        headers->AddHeader(std::string(field.name_string()), std::string(field.value()));
      }
      post_([headers](WebSocketConnection::Delegate* delegate) { delegate->OnHandshakeResponse(headers); });
    }
    if (error) return Fail(ERR_FAILED);
    open_ = true;
    const std::string protocol(response_[beast::http::field::sec_websocket_protocol]);
    // Posted before the first Read, so OnConnected is queued ahead of the first OnMessage.
    post_([protocol](WebSocketConnection::Delegate* delegate) { delegate->OnConnected(protocol); });
    Read();
    if (!outgoing_.empty()) WriteNext();
  }

  void Read() {
    auto self = shared_from_this();
    stream_.async_read(incoming_, [self](boost::system::error_code error, size_t) { self->OnRead(error); });
  }

  void OnRead(boost::system::error_code error) {
    if (ended_) return;
    if (error) {
      if (closing_ && error != websocket::error::closed) return;  // the close's own end reports
      return ReportClosed(error == websocket::error::closed);
    }
    const bool binary = stream_.got_binary();
    std::string data = beast::buffers_to_string(incoming_.data());
    // async_read appends to the buffer, so without this the next message would begin with the
    // bytes of this one.
    incoming_.consume(incoming_.size());
    post_([binary, data = std::move(data)](WebSocketConnection::Delegate* delegate) mutable {
      delegate->OnMessage(binary, std::move(data));
    });
    Read();
  }

  // Both a read that meets the peer's close and the end of async_close can lead here; ended_ lets
  // the first one report and turns the second away.
  void ReportClosed(bool clean) {
    if (ended_) return;
    ended_ = true;
    const uint16_t code = clean ? static_cast<uint16_t>(stream_.reason().code) : kAbnormalClosure;
    const std::string reason = clean ? std::string(stream_.reason().reason.c_str()) : std::string();
    post_([clean, code, reason](WebSocketConnection::Delegate* delegate) { delegate->OnClosed(clean, code, reason); });
  }

  // A close may not overlap a write: it waits for the one under way.
  void CloseWhenIdle() {
    // After a successful write its handler calls WriteNext, which sees closing_ and comes back
    // here. Emptying pending_close_ below keeps async_close from being started twice.
    if (writing_ || !pending_close_) return;
    const websocket::close_reason reason = *pending_close_;
    pending_close_.reset();
    // The closing handshake this side began ends here; the pending read only hears that it was cut short.
    stream_.async_close(reason,
                        [self = shared_from_this()](boost::system::error_code error) { self->ReportClosed(!error); });
  }

  void WriteNext() {
    if (closing_) return CloseWhenIdle();
    if (writing_ || outgoing_.empty()) return;
    writing_ = true;
    // Beast applies this choice to the next message it starts, so it is set for each one, while no
    // write is running.
    stream_.binary(outgoing_.front().first);
    auto self = shared_from_this();
    // The buffer only points into outgoing_.front(), so the entry must stay until the handler pops
    // it. A Send in the meantime appends to the deque, which leaves references to its elements
    // valid; a vector could move the string away.
    stream_.async_write(asio::buffer(outgoing_.front().second), [self](boost::system::error_code error, size_t) {
      self->writing_ = false;
      self->outgoing_.pop_front();
      if (!error) self->WriteNext();
    });
  }

  void Fail(int net_error) {
    if (ended_) return;
    ended_ = true;
    post_([net_error](WebSocketConnection::Delegate* delegate) { delegate->OnFailed(net_error); });
  }

  const Url url_;
  const HttpRequestHeaders headers_;
  const std::vector<std::string> protocols_;
  const Post post_;
  asio::io_context context_;
  websocket::stream<beast::tcp_stream> stream_;
  websocket::response_type response_;
  beast::flat_buffer incoming_;
  // Each entry is a binary flag with the message's bytes; the front one is being written while
  // writing_ is true.
  std::deque<std::pair<bool, std::string>> outgoing_;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  // Set once and not cleared; after the report that goes with it, nothing more is posted to the
  // delegate.
  bool ended_ = false;
  std::optional<websocket::close_reason> pending_close_;
};

class Connection : public WebSocketConnection {
 public:
  Connection(const Url& url, HttpRequestHeaders headers, std::vector<std::string> protocols, Delegate* delegate)
      : delegate_(delegate) {
    scoped_refptr<base::SequencedTaskRunner> runner = base::SequencedTaskRunner::CurrentDefaultHandle::Get();
    // Made on the starting sequence and tested only inside the posted task, which runs there too,
    // so the socket thread passes it along without looking at the connection.
    base::WeakPtr<Connection> weak = weak_factory_.GetWeakPtr();
    core_ = std::make_shared<Core>(url, std::move(headers), std::move(protocols),
                                   [runner, weak](std::function<void(Delegate*)> tell) {
                                     runner->PostTask(base::BindOnce(
                                         [](base::WeakPtr<Connection> connection, std::function<void(Delegate*)> tell) {
                                           if (connection) tell(connection->delegate_);
                                         },
                                         weak, std::move(tell)));
                                   });
    // Started last, when Core is ready; the lambda's copy of core_ gives the thread its own hold
    // on it.
    thread_ = std::thread([core = core_] { core->Run(); });
  }
  ~Connection() override {
    // The order matters: invalid weak pointers turn reports already queued into no-ops, Stop makes
    // the loop return, and join waits for the thread, including a host lookup still in progress.
    weak_factory_.InvalidateWeakPtrs();
    core_->Stop();
    thread_.join();
  }

  void Send(bool binary, std::string data) override { core_->Send(binary, std::move(data)); }
  void Close(uint16_t code, const std::string& reason) override { core_->Close(code, reason); }

 private:
  Delegate* const delegate_;
  std::shared_ptr<Core> core_;
  std::thread thread_;
  base::WeakPtrFactory<Connection> weak_factory_{this};
};

// A connection that never starts: its failure is told as any other, after the caller has the connection.
class RefusedConnection : public WebSocketConnection {
 public:
  RefusedConnection(Delegate* delegate, int net_error) {
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
        [](base::WeakPtr<RefusedConnection> self, Delegate* delegate, int net_error) {
          if (self) delegate->OnFailed(net_error);
        },
        weak_factory_.GetWeakPtr(), delegate, net_error));
  }
  void Send(bool, std::string) override {}
  void Close(uint16_t, const std::string&) override {}

 private:
  base::WeakPtrFactory<RefusedConnection> weak_factory_{this};
};

}  // namespace

// static
std::unique_ptr<WebSocketConnection> WebSocketConnection::Start(const Url& url, HttpRequestHeaders headers,
                                                                std::vector<std::string> protocols,
                                                                Delegate* delegate) {
  CHECK(delegate);
  // Other schemes get an object too, so the caller needs no null check and learns of the refusal
  // through OnFailed.
  if (!url.SchemeIs("ws")) return std::make_unique<RefusedConnection>(delegate, ERR_NOT_IMPLEMENTED);
  return std::make_unique<Connection>(url, std::move(headers), std::move(protocols), delegate);
}

}  // namespace net
