#pragma once

// A session's network log (class NetworkLogger, the session's `networkLog`): records the profile's network
// activity into a JSON file through its network context's log exporter (engine/net/net_log/).
//
//   await session.networkLog.beginCapture('/tmp/net.json', { detailLevel: 'everything', fileSizeCap: 1 << 20 });
//   ... loads ...
//   await session.networkLog.endCapture();
//
// States: idle, starting (the file is being opened on a worker sequence, then the exporter starts), logging,
// stopping. `isCapturing` is true from `beginCapture` until `endCapture` (a failed start of the exporter stays
// capturing, so that `endCapture` can end it). A start still pending when the capture ends or the exporter goes
// is rejected with the exporter-failure text: no promise is left unsettled.
//
// Main thread only.

#include <v8.h>

#include <cstdint>
#include <optional>

#include "engine/base/files/file.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/task_runner.h"
#include "engine/gin/arguments.h"
#include "engine/gin/handle.h"
#include "engine/gin/wrappable.h"
#include "engine/ipc/remote.h"
#include "engine/net/net_log/net_log_exporter.h"
#include "src/binding/promise.h"

namespace browser {
class SessionContext;
}

namespace api {

inline constexpr char kNetworkLoggerClassName[] = "NetworkLogger";
inline constexpr char kNetLogEmptyPathMessage[] = "The first argument must be a non-empty file path";
inline constexpr char kNetLogInvalidModeMessage[] =
    "Invalid detailLevel: it must be \"default\", \"moreDetail\" or \"everything\"";
inline constexpr char kNetLogInvalidSizeMessage[] = "Invalid fileSizeCap: it must be a whole number of bytes";
inline constexpr char kNetLogAlreadyRunningMessage[] = "A network log is already being captured";
inline constexpr char kNetLogExporterFailedMessage[] = "The network-log exporter could not be started";
inline constexpr char kNetLogNotRunningMessage[] = "No network log is being captured";
// The channel label the log's constants carry.
inline constexpr char kNetLogChannelLabel[] = "stable";

class NetworkLogger : public gin::Wrappable<NetworkLogger> {
 public:
  static inline gin::WrapperInfo kWrapperInfo;

  // Empty when no wrapper can be made.
  static gin::Handle<NetworkLogger> Create(v8::Isolate* isolate, browser::SessionContext* context);

  NetworkLogger(const NetworkLogger&) = delete;
  NetworkLogger& operator=(const NetworkLogger&) = delete;
  ~NetworkLogger() override;

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kNetworkLoggerClassName; }

 private:
  NetworkLogger(v8::Isolate* isolate, browser::SessionContext* context);

  bool IsCapturing() const { return exporter_.is_bound(); }
  v8::Local<v8::Value> BeginCapture(gin::Arguments* args);
  v8::Local<v8::Promise> EndCapture(gin::Arguments* args);

  void OnFileOpened(int32_t mode, uint64_t limit, base::File file);
  void OnExporterStarted(int32_t net_error);
  void OnExporterDisconnected();
  // Settles the pending start, if any: resolved for net::OK, else rejected with the error's text.
  void SettleStart(std::optional<std::string> error);

  v8::Isolate* const isolate_;
  browser::SessionContext* const context_;
  ipc::Remote<net::NetLogExporter> exporter_;
  std::optional<binding::Promise<void>> pending_start_;
  const scoped_refptr<base::SequencedTaskRunner> file_runner_;
  base::WeakPtrFactory<NetworkLogger> weak_factory_{this};
};

}  // namespace api
