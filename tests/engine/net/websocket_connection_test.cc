// A client connection against a loopback server on the same library: the handshake carries the request headers
// and the protocols, messages go both ways, the closing handshake ends it cleanly; a server that declines the
// upgrade is heard with its response and fails the connection; nobody listening fails it too.

#include "engine/net/websocket_connection.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/net/net_errors.h"

namespace net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// Serves one connection on a thread of its own: `serve` gets the accepted socket.
class OneShotServer {
 public:
  // Port 0 lets the system choose a free port. The acceptor already listens when the constructor
  // returns, so a client may connect before the thread reaches accept; the connection waits in the
  // queue until then.
  explicit OneShotServer(std::function<void(tcp::socket&)> serve)
      : acceptor_(context_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    thread_ = std::thread([this, serve = std::move(serve)] {
      tcp::socket socket(context_);
      acceptor_.accept(socket);
      serve(socket);
    });
  }
  // Waits for `serve` to return. Since accept blocks until somebody connects, a test that makes a
  // server must also connect to it, or this join never ends.
  ~OneShotServer() { thread_.join(); }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  // Declared before the acceptor, which is built on it and must be destroyed first.
  asio::io_context context_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// Turns each callback into one line of text in a single list, so a test compares the order of the
// callbacks as well as their contents.
class RecordingDelegate : public WebSocketConnection::Delegate {
 public:
  void OnHandshakeResponse(scoped_refptr<HttpResponseHeaders> headers) override {
    events.push_back("response " + headers->status_line());
  }
  void OnConnected(const std::string& protocol) override {
    events.push_back("connected " + protocol);
    // Sends from within the callback, as the first moment at which the connection is open; false
    // marks the message as text.
    if (connection) connection->Send(false, "hello");
  }
  void OnMessage(bool binary, std::string data) override {
    events.push_back(std::string(binary ? "binary " : "text ") + data);
  }
  void OnClosed(bool clean, uint16_t code, const std::string& reason) override {
    events.push_back("closed " + std::to_string(clean) + " " + std::to_string(code) + " " + reason);
    // OnClosed and OnFailed are the two ways a connection ends, so both have to quit the loop or
    // Connect would hang.
    if (run_loop) run_loop->Quit();
  }
  void OnFailed(int error) override {
    events.push_back("failed " + ErrorToString(error));
    if (run_loop) run_loop->Quit();
  }

  WebSocketConnection* connection = nullptr;
  base::RunLoop* run_loop = nullptr;
  std::vector<std::string> events;
};

class WebSocketConnectionTest : public testing::Test {
 protected:
  // Runs one connection from start to end and returns what the delegate heard. The connection is
  // declared after the loop and so goes first, while the loop its callbacks quit still exists.
  std::vector<std::string> Connect(const std::string& url, HttpRequestHeaders headers = {}) {
    base::RunLoop run_loop;
    delegate_.run_loop = &run_loop;
    std::unique_ptr<WebSocketConnection> connection =
        WebSocketConnection::Start(Url(url), std::move(headers), {"chat", "echo"}, &delegate_);
    // Set before the loop runs, so that OnConnected finds it when it wants to send.
    delegate_.connection = connection.get();
    run_loop.Run();
    return delegate_.events;
  }

  base::SingleThreadTaskExecutor executor_;
  RecordingDelegate delegate_;
};

TEST_F(WebSocketConnectionTest, HandshakesEchoesAndClosesCleanly) {
  // The server thread fills both before it answers the upgrade, so they are complete once the
  // client has seen the 101 response.
  std::string seen_header, seen_protocols;
  OneShotServer server([&](tcp::socket& socket) {
    websocket::stream<tcp::socket> stream(std::move(socket));
    http::request<http::string_body> request;
    beast::flat_buffer buffer;
    // Read by hand so that the headers can be recorded; accept then gets this request and does not
    // read another one from the socket.
    http::read(stream.next_layer(), buffer, request);
    seen_header = std::string(request["x-ws"]);
    seen_protocols = std::string(request[http::field::sec_websocket_protocol]);
    // Beast leaves the choice of a subprotocol to its user, so the answer names one of the two
    // that the client offered.
    stream.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::sec_websocket_protocol, "chat"); }));
    stream.accept(request);
    beast::flat_buffer message;
    stream.read(message);
    // Sets the type of the outgoing message, which the client reports as "text".
    stream.text(true);
    stream.write(asio::buffer("echo: " + beast::buffers_to_string(message.data())));
    stream.close(websocket::close_reason(websocket::close_code::normal, "bye"));
    // Reading goes on until the closed connection shows up as an error. The overload with an error
    // code is needed because an exception leaving the thread would end the process.
    boost::system::error_code ignored;
    while (!ignored) stream.read(message, ignored);
  });
  HttpRequestHeaders headers;
  headers.SetHeader("x-ws", "1");
  const std::vector<std::string> events = Connect("ws://127.0.0.1:" + std::to_string(server.port()) + "/chat", headers);
  // In the last entry 1 is the clean flag and 1000 the normal closing code, followed by the reason
  // the server gave.
  EXPECT_EQ(events, (std::vector<std::string>{"response HTTP/1.1 101 Switching Protocols", "connected chat",
                                              "text echo: hello", "closed 1 1000 bye"}));
  EXPECT_EQ(seen_header, "1");
  EXPECT_EQ(seen_protocols, "chat, echo");
}

TEST_F(WebSocketConnectionTest, ADeclinedUpgradeIsHeardThenFails) {
  OneShotServer server([](tcp::socket& socket) {
    http::request<http::string_body> request;
    beast::flat_buffer buffer;
    http::read(socket, buffer, request);
    http::response<http::string_body> response(http::status::unauthorized, 11);
    response.set(http::field::www_authenticate, "Basic realm=\"chat\"");
    // Sets the content length for the empty body, so the client knows where the response ends.
    response.prepare_payload();
    http::write(socket, response);
  });
  // The response comes before the failure, and no "connected" entry stands between them.
  EXPECT_EQ(Connect("ws://127.0.0.1:" + std::to_string(server.port()) + "/"),
            (std::vector<std::string>{"response HTTP/1.1 401 Unauthorized", "failed net::ERR_FAILED"}));
}

TEST_F(WebSocketConnectionTest, NobodyListeningOrNoSupportFails) {
  uint16_t port;
  {
    asio::io_context context;
    tcp::acceptor acceptor(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    // The acceptor closes at the end of this block, which leaves a port number that was just free
    // and has no listener.
    port = acceptor.local_endpoint().port();
  }
  EXPECT_EQ(Connect("ws://127.0.0.1:" + std::to_string(port) + "/"),
            std::vector<std::string>{"failed net::ERR_CONNECTION_REFUSED"});
  // The delegate is shared by both calls and only ever appends, so the first result has to be
  // cleared.
  delegate_.events.clear();
  // The error differs from the refused connection above: here the scheme decides the outcome, not
  // the port.
  EXPECT_EQ(Connect("wss://127.0.0.1:1/"), std::vector<std::string>{"failed net::ERR_NOT_IMPLEMENTED"});
}

}  // namespace
}  // namespace net
