#pragma once

// The open connections of a frame's WebSockets, by the number the page's object knows its own by. Each hears
// its connection's notices and hands them to the page's object in the context that made it. A new document or
// the frame's end closes them all, before that document's contexts go.
//
// One per frame, owned by it; render thread only.

#include <v8.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/web/web_socket_channel.h"

namespace web {

class WebSocketChannels {
 public:
  WebSocketChannels();
  WebSocketChannels(const WebSocketChannels&) = delete;
  WebSocketChannels& operator=(const WebSocketChannels&) = delete;
  ~WebSocketChannels();

  class Socket;
  // A new socket for `handlers` (an object with connected, message, sent and closed functions) of `context`;
  // its number. The connection comes with SetChannel.
  int Add(v8::Local<v8::Context> context, v8::Local<v8::Object> handlers);
  WebSocketChannelClient* ClientOf(int id);
  void SetChannel(int id, std::unique_ptr<WebSocketChannel> channel);
  // Null for a number that is not open.
  WebSocketChannel* ChannelOf(int id);
  void CloseAll();

 private:
  friend class Socket;
  void Remove(int id);

  int next_id_ = 1;
  std::map<int, std::unique_ptr<Socket>> sockets_;
};

}  // namespace web
