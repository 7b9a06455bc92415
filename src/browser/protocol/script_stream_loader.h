#pragma once

// Pumps a script readable stream into a custom-scheme response body: listens to its "end", "error" and
// "readable" events, pulls chunks with read() and writes each into the body pipe before it reads the next, so a
// slow reader of the body holds the stream back. A Buffer chunk is written as it is, a text chunk (a stream with
// an encoding) as its UTF-8 bytes; any other chunk (object mode) fails the load with -2. The load completes with
// 0 after "end" once the last write is in, with -2 after "error", a failed write or a client that went.
// Completion waits for a running read or write, as a stream may emit its events from inside read().
//
// Owns itself. When it goes it removes its three listeners and destroys a stream that has not ended; when the
// script environment goes first, it completes with -2 and goes before it. Main thread only.

#include <v8.h>

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/data_pipe_producer.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"
#include "engine/net/url_response_head.h"

namespace browser {

class ScriptStreamLoader : public net::UrlLoader {
 public:
  // The readable stream's listener methods, by which a stream is recognised.
  static constexpr char kListenMethod[] = "on";
  static constexpr char kUnlistenMethod[] = "removeListener";

  // A readable stream: an object with the listener methods, own or inherited.
  static bool IsStream(v8::Isolate* isolate, v8::Local<v8::Value> candidate);

  // The stream is the answer's own "data" (null or undefined: an empty body) or else the answer itself; -2 when
  // it is no stream.
  static void StartStreamResponse(v8::Isolate* isolate, v8::Local<v8::Object> answer,
                                  ipc::PendingReceiver<net::UrlLoader> loader,
                                  ipc::PendingRemote<net::UrlLoaderClient> client, net::UrlResponseHead head);

  ScriptStreamLoader(const ScriptStreamLoader&) = delete;
  ScriptStreamLoader& operator=(const ScriptStreamLoader&) = delete;

  // net::UrlLoader:
  void FollowRedirect(std::vector<std::string>, net::HttpRequestHeaders) override {}
  void SetPriority(int32_t, int32_t) override {}
  void PauseReadingBodyFromNet() override {}
  void ResumeReadingBodyFromNet() override {}

 private:
  ScriptStreamLoader(ipc::PendingReceiver<net::UrlLoader> loader, ipc::PendingRemote<net::UrlLoaderClient> client,
                     v8::Isolate* isolate, v8::Local<v8::Object> stream);
  ~ScriptStreamLoader() override;

  void Start(net::UrlResponseHead head);
  void Subscribe(const char* event, void (ScriptStreamLoader::*handler)());
  void OnEnd();
  void OnError();
  void OnReadable();
  void PullChunk();
  void OnChunkWritten(ipc::Result result);
  void CompleteOrDefer(int net_error);
  // Calls stream[method](...arguments) in the stream's context; false when nothing was called or it threw.
  v8::Local<v8::Value> CallStream(const char* method, int argument_count, v8::Local<v8::Value>* arguments);
  static void OnEnvironmentGone(void* loader);

  ipc::Receiver<net::UrlLoader> loader_{this};
  ipc::Remote<net::UrlLoaderClient> client_;
  v8::Isolate* const isolate_;
  v8::Global<v8::Object> stream_;
  v8::Global<v8::Value> chunk_;
  // A text chunk's bytes while they are written.
  std::string text_chunk_;
  std::unique_ptr<ipc::DataPipeProducer> producer_;
  bool writing_ = false;
  bool reading_ = false;
  int64_t total_ = 0;
  bool completion_pending_ = false;
  int pending_error_ = 0;
  bool ended_ = false;
  bool readable_ = false;
  bool readable_again_ = false;
  std::map<std::string, v8::Global<v8::Function>> listeners_;
  base::WeakPtrFactory<ScriptStreamLoader> weak_factory_{this};
};

}  // namespace browser
