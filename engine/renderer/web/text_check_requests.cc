/*
 * Keeps one shared record per text-check request and hands the client a completion that writes the
 * answer into it. The list and the completion each hold a reference, so a record dropped by Clear
 * still gives a late answer a valid place to land. A record leaves the pending state at most once.
 */
#include "engine/renderer/web/text_check_requests.h"

#include <utility>

#include "engine/base/logging.h"

namespace web {
namespace {

// Writes the client's one answer into its record; a second answer is a fault of the client.
class RecordingCompletion : public TextCheckCompletion {
 public:
  explicit RecordingCompletion(std::shared_ptr<TextCheckRecord> record) : record_(std::move(record)) {}

  void DidFinishCheckingText(std::vector<TextCheckResult> results) override {
    CHECK(record_->state == TextCheckRecord::State::kPending) << "a text-check completion told twice";
    record_->state = TextCheckRecord::State::kFinished;
    record_->results = std::move(results);
  }
  void DidCancelCheckingText() override {
    CHECK(record_->state == TextCheckRecord::State::kPending) << "a text-check completion told twice";
    record_->state = TextCheckRecord::State::kCancelled;
  }

 private:
  const std::shared_ptr<TextCheckRecord> record_;
};

}  // namespace

const char* TextCheckStateName(TextCheckRecord::State state) {
  switch (state) {
    case TextCheckRecord::State::kPending:
      return "pending";
    case TextCheckRecord::State::kFinished:
      return "finished";
    case TextCheckRecord::State::kCancelled:
      return "cancelled";
    case TextCheckRecord::State::kNoClient:
      return "no client";
  }
  return "pending";
}

void TextCheckRequests::Request(TextCheckClient* client, std::u16string text) {
  auto record = std::make_shared<TextCheckRecord>();
  record->text = text;
  records_.push_back(record);
  if (!client) {
    record->state = TextCheckRecord::State::kNoClient;
    return;
  }
  // The record is already in the list here, so a client that answers within this call updates an
  // entry that `records()` shows. The move empties `record`, so nothing may use it after this
  // line.
  client->RequestTextCheck(text, std::make_unique<RecordingCompletion>(std::move(record)));
}

}  // namespace web
