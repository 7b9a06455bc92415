#pragma once

// The network activity of one network context, as events that observers (the net-log exporters) hear: each
// request is a source with an id of its own, its events the start (URL, method, headers), each redirect, the
// response head (status line, headers), the body's byte count and the end (net error). Loads report from the
// sequence they run on; observers are told under the log's lock, in the order the events happened.
//
//   auto log = base::MakeRefCounted<net::NetLog>();
//   log->AddObserver(&exporter);
//   const uint32_t source = log->NextSourceId();
//   log->AddEvent(net::NetLogEventType::kRequestStart, source, net::NetLogPhase::kBegin, params);

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/base/memory/ref_counted.h"

namespace net {

enum class NetLogEventType : int {
  kRequestStart = 0,
  kRequestRedirect = 1,
  kResponseHeaders = 2,
  kBodyBytes = 3,
  kRequestEnd = 4,
};
inline constexpr const char* kNetLogEventTypeNames[] = {"REQUEST_START", "REQUEST_REDIRECT", "RESPONSE_HEADERS",
                                                        "BODY_BYTES", "REQUEST_END"};

enum class NetLogSourceType : int { kNone = 0, kUrlRequest = 1 };
inline constexpr const char* kNetLogSourceTypeNames[] = {"NONE", "URL_REQUEST"};

enum class NetLogPhase : int { kNone = 0, kBegin = 1, kEnd = 2 };
inline constexpr const char* kNetLogPhaseNames[] = {"PHASE_NONE", "PHASE_BEGIN", "PHASE_END"};

struct NetLogEntry {
  NetLogEventType type;
  uint32_t source_id;
  NetLogPhase phase;
  // Milliseconds of the monotonic clock.
  int64_t time_ms;
  nlohmann::json params;
};

class NetLog : public base::RefCountedThreadSafe<NetLog> {
 public:
  class Observer {
   public:
    // Under the log's lock, on the thread of the load.
    virtual void OnNetLogEntry(const NetLogEntry& entry) = 0;

   protected:
    virtual ~Observer() = default;
  };

  NetLog() = default;
  NetLog(const NetLog&) = delete;
  NetLog& operator=(const NetLog&) = delete;

  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);
  bool HasObservers() const;

  // Ids from 1 on.
  uint32_t NextSourceId();
  void AddEvent(NetLogEventType type, uint32_t source_id, NetLogPhase phase, nlohmann::json params);

 private:
  friend class base::RefCountedThreadSafe<NetLog>;
  ~NetLog() = default;

  mutable std::mutex lock_;
  std::vector<Observer*> observers_;
  uint32_t next_source_id_ = 1;
};

}  // namespace net
