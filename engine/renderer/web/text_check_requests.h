#pragma once

// What the engine asked a frame's text-check client and what became of each request: pending until the client
// tells its completion, then the misspelled ranges it marked or that it cancelled. A frame keeps the requests of
// its current document; a completion that outlives the frame writes into a record nobody reads any more.
//
//   frame.text_checks().Request(frame.text_check_client(), u"the teh");
//   frame.text_checks().records().back()->state == web::TextCheckRecord::State::kPending

#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/web/text_check_client.h"

namespace web {

struct TextCheckRecord {
  enum class State { kPending, kFinished, kCancelled, kNoClient };
  std::u16string text;
  State state = State::kPending;
  // The marked ranges, once finished.
  std::vector<TextCheckResult> results;
};

// "pending", "finished", "cancelled" or "no client".
const char* TextCheckStateName(TextCheckRecord::State state);

class TextCheckRequests {
 public:
  TextCheckRequests() = default;
  TextCheckRequests(const TextCheckRequests&) = delete;
  TextCheckRequests& operator=(const TextCheckRequests&) = delete;
  ~TextCheckRequests() = default;

  // Asks `client` to check `text`; without a client nothing is asked and the record says so.
  void Request(TextCheckClient* client, std::u16string text);
  const std::vector<std::shared_ptr<TextCheckRecord>>& records() const { return records_; }
  void Clear() { records_.clear(); }

 private:
  std::vector<std::shared_ptr<TextCheckRecord>> records_;
};

}  // namespace web
