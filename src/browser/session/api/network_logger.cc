/*
 * Records a profile's network log to a file at a script's request. BeginCapture checks its
 * arguments, binds an exporter, opens the file on a blocking-capable runner and, back on the main
 * thread, hands the file to the exporter; the promise waits in pending_start_ until the exporter
 * answers. SettleStart is the one place that settles that promise, whether the start succeeds,
 * fails, loses its exporter or is cut short by EndCapture. The bound state of exporter_ marks a
 * capture from before the file is open until EndCapture takes the exporter away. Bad arguments
 * throw at once, while later failures reject a promise.
 */
#include "src/browser/session/api/network_logger.h"

#include <limits>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/process/command_line.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/thread_pool.h"
#include "engine/gin/errors.h"
#include "engine/gin/object_template_builder.h"
#include "engine/net/net_errors.h"
#include "src/binding/converter.h"
#include "src/binding/file_path_converter.h"
#include "src/browser/session/session_context.h"
#include "src/runtime/application_identity.h"

namespace api {
namespace {

// Script values of the capture modes, in the modes' order.
constexpr const char* kDetailLevels[] = {"default", "moreDetail", "everything"};

// Empties a file that already exists at the path. It blocks, so it runs on file_runner_ and not on
// the main thread.
base::File OpenLogFile(const base::FilePath& path) {
  return base::File(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
}

// An own property of `options`: false when absent (an inherited one counts as absent).
bool GetOwn(v8::Isolate* isolate, v8::Local<v8::Object> options, const char* name, v8::Local<v8::Value>* out) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> key = gin::StringToV8(isolate, name);
  bool has = false;
  if (!options->HasOwnProperty(context, key).To(&has) || !has) return false;
  return options->Get(context, key).ToLocal(out);
}

}  // namespace

// static
gin::Handle<NetworkLogger> NetworkLogger::Create(v8::Isolate* isolate, browser::SessionContext* context) {
  return gin::CreateHandle(isolate, std::unique_ptr<NetworkLogger>(new NetworkLogger(isolate, context)));
}

NetworkLogger::NetworkLogger(v8::Isolate* isolate, browser::SessionContext* context)
    : isolate_(isolate),
      context_(context),
      file_runner_(base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})) {}

NetworkLogger::~NetworkLogger() { DCHECK_ON_MAIN_THREAD(); }

// Reads both arguments in full before it changes any state, so a call that throws leaves a running
// capture as it was.
v8::Local<v8::Value> NetworkLogger::BeginCapture(gin::Arguments* args) {
  base::FilePath path;
  v8::Local<v8::Value> path_value = args->PeekNext();
  if (!path_value->IsNullOrUndefined() && !binding::ConvertFromScript(isolate_, path_value, &path)) {
    args->ThrowError();
    return {};
  }
  args->Skip();
  // Null and undefined skip the conversion above and leave the path empty, so they get the same
  // error as an empty text.
  if (path.empty()) {
    gin::ThrowError(isolate_, kNetLogEmptyPathMessage);
    return {};
  }
  int32_t mode = 0;
  // Without a fileSizeCap the limit is the largest 64-bit number, in effect none.
  uint64_t limit = std::numeric_limits<uint64_t>::max();
  v8::Local<v8::Value> options_value = args->PeekNext();
  if (!options_value->IsNullOrUndefined() && options_value->IsObject()) {
    v8::Local<v8::Object> options = options_value.As<v8::Object>();
    v8::Local<v8::Value> value;
    if (GetOwn(isolate_, options, "detailLevel", &value)) {
      std::string level;
      // Marks "nothing matched": once detailLevel is present, a value that is not text or not in
      // the table must throw and not fall back to the default mode. "moreDetail" sets 1, its
      // index.
      mode = -1;
      if (value->IsString() && gin::ConvertFromV8(isolate_, value, &level)) {
        for (int32_t i = 0; i < 3; ++i) {
          if (level == kDetailLevels[i]) mode = i;
        }
      }
      if (mode < 0) {
        gin::ThrowError(isolate_, kNetLogInvalidModeMessage);
        return {};
      }
    }
    if (GetOwn(isolate_, options, "fileSizeCap", &value) && !gin::ConvertFromV8(isolate_, value, &limit)) {
      gin::ThrowError(isolate_, kNetLogInvalidSizeMessage);
      return {};
    }
  }
  // Asked after the options are read, because reading them can run script getters, which could
  // themselves begin a capture.
  if (IsCapturing()) {
    gin::ThrowError(isolate_, kNetLogAlreadyRunningMessage);
    return {};
  }
  binding::Promise<void> promise(isolate_);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  net::NetworkContext* network_context = context_->GetNetworkContext();
  if (!network_context) {
    promise.RejectWithErrorMessage(kNetLogExporterFailedMessage);
    return handle;
  }
  pending_start_.emplace(std::move(promise));
  // Bound before the file is open, so that an endCapture during the opening finds a capture to
  // end.
  network_context->CreateNetLogExporter(exporter_.BindNewPipeAndPassReceiver());
  exporter_.set_disconnect_handler(base::BindOnce(&NetworkLogger::OnExporterDisconnected, weak_factory_.GetWeakPtr()));
  // The weak pointer drops the reply if the logger has been collected by the time the file is
  // open.
  file_runner_->PostTaskAndReplyWithResult(
      base::BindOnce(&OpenLogFile, path),
      base::BindOnce(&NetworkLogger::OnFileOpened, weak_factory_.GetWeakPtr(), mode, limit));
  return handle;
}

void NetworkLogger::OnFileOpened(int32_t mode, uint64_t limit, base::File file) {
  // The capture ended, or the exporter went, meanwhile: the file is dropped.
  if (!exporter_.is_bound()) return;
  if (!file.IsValid()) {
    // Rejects the start with the file error's text and then lets the exporter go, so that a script
    // can try again with another path.
    SettleStart(base::File::ErrorToString(file.error_details()));
    exporter_.reset();
    return;
  }
  net::NetLogClientInfo client{runtime::GetApplicationName(), runtime::GetApplicationVersion(),
                               base::CommandLine::ForCurrentProcess()->GetCommandLineString(), kNetLogChannelLabel};
  // The file is moved to the exporter, which does the writing from here on; the logger keeps no
  // handle to it.
  exporter_->Start(std::move(file), std::move(client), mode, limit,
                   base::BindOnce(&NetworkLogger::OnExporterStarted, weak_factory_.GetWeakPtr()));
}

void NetworkLogger::OnExporterStarted(int32_t net_error) {
  // A failed start keeps the exporter: endCapture ends it.
  SettleStart(net_error == net::OK ? std::nullopt : std::optional<std::string>(net::ErrorToString(net_error)));
}

// Runs when the other end of the pipe goes. During a start it rejects the waiting promise. Later
// there is none, so a running capture ends without word and the next endCapture is refused as not
// running.
void NetworkLogger::OnExporterDisconnected() {
  exporter_.reset();
  SettleStart(std::string(kNetLogExporterFailedMessage));
}

// Settles the waiting start once: no error resolves it, an error rejects it with that text. Later
// calls find nothing pending and do nothing, so callers need not check first.
void NetworkLogger::SettleStart(std::optional<std::string> error) {
  if (!pending_start_) return;
  // Taken out of the member before it is settled, so the logger already counts the start as
  // answered when the promise changes state.
  binding::Promise<void> promise = std::move(*pending_start_);
  pending_start_.reset();
  if (error) {
    promise.RejectWithErrorMessage(*error);
  } else {
    promise.Resolve();
  }
}

v8::Local<v8::Promise> NetworkLogger::EndCapture(gin::Arguments*) {
  binding::Promise<void> promise(isolate_);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!exporter_.is_bound()) {
    promise.RejectWithErrorMessage(kNetLogNotRunningMessage);
    return handle;
  }
  // A start that has not answered yet never will.
  SettleStart(std::string(kNetLogExporterFailedMessage));
  // Unbinding empties exporter_ at once, so a second endCapture is refused even while this Stop is
  // unanswered. The new remote moves into the callback, which keeps the pipe open until the answer
  // arrives.
  auto exporter = std::make_unique<ipc::Remote<net::NetLogExporter>>(exporter_.Unbind());
  // Fetched beforehand, because the call below moves the unique_ptr into its own callback and
  // could not also be made through it.
  net::NetLogExporter* stopping = exporter->get();
  stopping->Stop(base::Value::Dict(), base::BindOnce(
                                          [](std::unique_ptr<ipc::Remote<net::NetLogExporter>> exporter,
                                             binding::Promise<void> promise, int32_t net_error) {
                                            if (net_error == net::OK) {
                                              promise.Resolve();
                                            } else {
                                              promise.RejectWithErrorMessage(net::ErrorToString(net_error));
                                            }
                                          },
                                          std::move(exporter), std::move(promise)));
  return handle;
}

gin::ObjectTemplateBuilder NetworkLogger::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return gin::Wrappable<NetworkLogger>::GetObjectTemplateBuilder(isolate)
      .SetProperty("isCapturing", &NetworkLogger::IsCapturing)
      .SetMethod("beginCapture", &NetworkLogger::BeginCapture)
      .SetMethod("endCapture", &NetworkLogger::EndCapture);
}

}  // namespace api
