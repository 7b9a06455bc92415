#pragma once

// Writes a network context's log into a file as one JSON document:
//
//   {"constants": {...}, "events": [{...}, ...], "polledData": {...}}
//
// The constants hold the format version, the tables of event types, source types and phases (name -> number),
// and the client's name, version, command line and channel label. Each event is {"type", "source": {"id",
// "type"}, "phase", "time" (milliseconds, as text), "params"}. Capture modes: 0 writes requests, redirects,
// response heads and ends, with the values of the Cookie, Set-Cookie, Authorization and Proxy-Authorization
// headers left out (their names stay); 1 adds each load's byte count; 2 writes those values too. A size limit
// counts the whole file: an event that would leave no room for the document's end is not written (nor any
// later one), so the file always parses.
//
// The exporter lives as long as its pipe; one that goes while writing ends the document first.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/base/files/file.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/values/values.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/net/net_log/net_log.h"

namespace net {

inline constexpr int kNetLogFormatVersion = 1;

enum class NetLogCaptureMode : int32_t { kDefault = 0, kIncludeBytes = 1, kEverything = 2 };

// Who writes the log, for its constants.
struct NetLogClientInfo {
  std::string name;
  std::string version;
  std::string command_line;
  std::string channel;
};

nlohmann::json NetLogConstants(const NetLogClientInfo& client);

class NetLogExporter {
 public:
  class Proxy;
  using Callback = base::OnceCallback<void(int32_t net_error)>;

  virtual ~NetLogExporter() = default;

  // Starts writing into `file` (open for writing, empty); ERR_FAILED when started already or the file is not
  // open, ERR_INSUFFICIENT_RESOURCES when the size limit leaves no room for the document.
  virtual void Start(base::File file, NetLogClientInfo client, int32_t capture_mode, uint64_t max_file_size,
                     Callback callback) = 0;
  // Ends the document with `polled_data` and closes the file; net::OK at once when it never started.
  virtual void Stop(base::Value::Dict polled_data, Callback callback) = 0;
};

class NetLogExporter::Proxy : public ipc::InterfaceProxy<NetLogExporter> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void Start(base::File file, NetLogClientInfo client, int32_t capture_mode, uint64_t max_file_size,
             Callback callback) override {
    Post(&NetLogExporter::Start, std::move(file), std::move(client), capture_mode, max_file_size, std::move(callback));
  }
  void Stop(base::Value::Dict polled_data, Callback callback) override {
    Post(&NetLogExporter::Stop, std::move(polled_data), std::move(callback));
  }
};

// An exporter of `log`, owned by its pipe.
void CreateNetLogExporter(scoped_refptr<NetLog> log, ipc::PendingReceiver<NetLogExporter> receiver);

}  // namespace net
