/*
 * Checks the record kept for each text check request as its completion is told of a result, a
 * cancellation or nothing. The client holds the completions, so the test decides when each one is
 * told, even after the records are cleared.
 */
#include "engine/renderer/web/text_check_requests.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace web {
namespace {

// Keeps every completion it is given, to be told later.
class HoldingClient : public TextCheckClient {
 public:
  void RequestTextCheck(const std::u16string&, std::unique_ptr<TextCheckCompletion> completion) override {
    completions.push_back(std::move(completion));
  }
  std::vector<std::unique_ptr<TextCheckCompletion>> completions;
};

TEST(TextCheckRequestsTest, EachRecordSaysWhatBecameOfItsRequest) {
  TextCheckRequests requests;
  HoldingClient client;
  requests.Request(nullptr, u"unasked");
  requests.Request(&client, u"the teh");
  requests.Request(&client, u"cancelled");
  requests.Request(&client, u"never told");
  // The request without a client gets a record but no completion, so completions[i] belongs to
  // records[i + 1] from here on.
  ASSERT_EQ(client.completions.size(), 3u);
  client.completions[0]->DidFinishCheckingText({{.location = 4, .length = 3}});
  client.completions[1]->DidCancelCheckingText();

  const auto& records = requests.records();
  ASSERT_EQ(records.size(), 4u);
  const char* states[] = {"no client", "finished", "cancelled", "pending"};
  for (size_t i = 0; i < records.size(); ++i) EXPECT_STREQ(TextCheckStateName(records[i]->state), states[i]) << i;
  ASSERT_EQ(records[1]->results.size(), 1u);
  // In "the teh" the second word starts after three letters and a space, at offset 4.
  EXPECT_EQ(records[1]->results[0].location, 4);
  EXPECT_EQ(records[1]->text, u"the teh");

  // A completion told after its frame's records went writes into its own record only.
  std::shared_ptr<TextCheckRecord> kept = records[3];
  // `records` refers to the list that is emptied here, so the record is reached through the shared
  // pointer copied before.
  requests.Clear();
  client.completions[2]->DidCancelCheckingText();
  EXPECT_EQ(kept->state, TextCheckRecord::State::kCancelled);
}

}  // namespace
}  // namespace web
