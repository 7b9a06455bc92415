/*
 * Streams log events into a file as one JSON document, written piece by piece rather than built in
 * memory. Start writes the constants and opens the event array, then registers with the log; each
 * event is filtered by capture mode and appended at once; Finish unregisters, closes the array and
 * the file. A running byte count is compared with the size limit before each event, so that room
 * for the shortest ending is kept back throughout.
 */
#include "engine/net/net_log/net_log_exporter.h"

#include <limits>
#include <mutex>
#include <utility>

#include "engine/base/strings/string_util.h"
#include "engine/base/values/json_writer.h"
#include "engine/ipc/self_owned_receiver.h"
#include "engine/net/net_errors.h"

namespace net {
namespace {

// What ends the document when no polled data fits.
constexpr std::string_view kEmptyEnd = "],\"polledData\":{}}\n";
// Lower case, because names are lowered before they are compared with these.
constexpr std::string_view kSensitiveHeaders[] = {"cookie", "set-cookie", "authorization", "proxy-authorization"};

template <typename Names>
nlohmann::json Table(const Names& names) {
  // The position in the array becomes the number, so {"NONE", "URL_REQUEST"} gives {"NONE": 0,
  // "URL_REQUEST": 1}. The name arrays must therefore stay in the order of their enums, without
  // gaps.
  nlohmann::json table = nlohmann::json::object();
  int value = 0;
  for (const char* name : names) table[name] = value++;
  return table;
}

// "Name: value" lines with the sensitive values left out.
nlohmann::json StripSensitive(const nlohmann::json& lines) {
  nlohmann::json stripped = nlohmann::json::array();
  for (const auto& line : lines) {
    const std::string text = line.get<std::string>();
    const size_t colon = text.find(':');
    const std::string name = base::ToLowerASCII(text.substr(0, colon));
    bool sensitive = false;
    for (std::string_view header : kSensitiveHeaders) sensitive = sensitive || name == header;
    if (sensitive && colon != std::string::npos) {
      // The 2 stands for the colon and the space after it: "Cookie: a=1" has 11 characters with
      // the colon at 6, so it becomes "Cookie: [3 bytes were stripped]". The name keeps its
      // original case.
      stripped.push_back(text.substr(0, colon) + ": [" + std::to_string(text.size() - colon - 2) +
                         " bytes were stripped]");
    } else {
      stripped.push_back(text);
    }
  }
  return stripped;
}

class FileNetLogExporter : public NetLogExporter, public NetLog::Observer {
 public:
  explicit FileNetLogExporter(scoped_refptr<NetLog> log) : log_(std::move(log)) {}
  ~FileNetLogExporter() override {
    if (started_) Finish(base::Value::Dict());
  }

  void Start(base::File file, NetLogClientInfo client, int32_t capture_mode, uint64_t max_file_size,
             Callback callback) override {
    if (started_ || !file.IsValid()) {
      std::move(callback).Run(ERR_FAILED);
      return;
    }
    file_ = std::move(file);
    mode_ = static_cast<NetLogCaptureMode>(capture_mode);
    limit_ = max_file_size;
    const std::string head = "{\"constants\":" + NetLogConstants(client).dump() + ",\"events\":[\n";
    // The head is written only if the shortest ending fits behind it, so a started document can be
    // closed within its limit.
    if (head.size() + kEmptyEnd.size() > limit_ || !Write(head)) {
      std::move(callback).Run(ERR_INSUFFICIENT_RESOURCES);
      return;
    }
    started_ = true;
    // Registering comes after the head is written, since events may arrive from load threads from
    // this moment on and must land behind it.
    log_->AddObserver(this);
    std::move(callback).Run(OK);
  }

  void Stop(base::Value::Dict polled_data, Callback callback) override {
    // Nothing was written yet: there is nothing to end.
    if (!started_) {
      std::move(callback).Run(OK);
      return;
    }
    std::move(callback).Run(Finish(std::move(polled_data)) ? OK : ERR_FAILED);
  }

  // NetLog::Observer, under the log's lock.
  void OnNetLogEntry(const NetLogEntry& entry) override {
    if (full_) return;
    if (entry.type == NetLogEventType::kBodyBytes && mode_ == NetLogCaptureMode::kDefault) return;
    nlohmann::json params = entry.params;
    if (mode_ != NetLogCaptureMode::kEverything && params.contains("headers")) {
      params["headers"] = StripSensitive(params["headers"]);
    }
    nlohmann::json event = {
        {"type", static_cast<int>(entry.type)},
        {"source", {{"id", entry.source_id}, {"type", static_cast<int>(NetLogSourceType::kUrlRequest)}}},
        {"phase", static_cast<int>(entry.phase)},
        {"time", std::to_string(entry.time_ms)},
        {"params", std::move(params)}};
    // The separator goes before every event but the first, so the array never ends in a trailing
    // comma.
    const std::string text = (events_ ? ",\n" : "") + event.dump();
    // Once one event does not fit, full_ shuts out smaller later ones too, so the log is cut at
    // one point instead of having holes.
    if (written_ + text.size() + kEmptyEnd.size() > limit_) {
      full_ = true;
      return;
    }
    if (Write(text)) ++events_;
  }

 private:
  bool Write(std::string_view text) {
    if (file_.WriteAtCurrentPos(text.data(), static_cast<int>(text.size())) != static_cast<int>(text.size())) {
      return false;
    }
    written_ += text.size();
    return true;
  }

  bool Finish(base::Value::Dict polled_data) {
    // Unregistering takes the log's lock, so it waits for an event being written on another
    // thread. After it, the file and the counters belong to this call alone.
    log_->RemoveObserver(this);
    started_ = false;
    std::string polled;
    base::JSONWriter::Write(base::Value(std::move(polled_data)), &polled);
    std::string end = "\n],\"polledData\":" + polled + "}\n";
    // Polled data that would pass the limit is dropped in favour of the short ending, for which
    // the events left room.
    if (written_ + end.size() > limit_) end = std::string(kEmptyEnd);
    const bool written = Write(end) && file_.Flush();
    file_.Close();
    return written;
  }

  const scoped_refptr<NetLog> log_;
  base::File file_;
  NetLogCaptureMode mode_ = NetLogCaptureMode::kDefault;
  uint64_t limit_ = std::numeric_limits<uint64_t>::max();
  uint64_t written_ = 0;
  size_t events_ = 0;
  bool started_ = false;
  bool full_ = false;
};

}  // namespace

nlohmann::json NetLogConstants(const NetLogClientInfo& client) {
  return {{"logFormatVersion", kNetLogFormatVersion},
          {"logEventTypes", Table(kNetLogEventTypeNames)},
          {"logSourceType", Table(kNetLogSourceTypeNames)},
          {"logEventPhase", Table(kNetLogPhaseNames)},
          {"clientInfo",
           {{"name", client.name},
            {"version", client.version},
            {"command_line", client.command_line},
            {"channel", client.channel}}}};
}

void CreateNetLogExporter(scoped_refptr<NetLog> log, ipc::PendingReceiver<NetLogExporter> receiver) {
  ipc::MakeSelfOwnedReceiver<NetLogExporter>(std::make_unique<FileNetLogExporter>(std::move(log)), std::move(receiver));
}

}  // namespace net
