/*
 * Checks how filter text or a dictionary becomes a choice of categories and a record mode, and how
 * the log then applies that choice to slices. The log tests work on one TraceLog obtained through
 * GetInstance and follow a fixed order: look up a category, enable with a config, let slices end,
 * disable, take the events. Because that log outlives a test, the fixture stops and drains it
 * afterwards and puts the default capacity back.
 */
#include "engine/base/trace_event/trace_log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/trace_event/scoped_trace_slice.h"
#include "engine/base/trace_event/trace_config.h"
#include "engine/base/values/json_reader.h"

namespace base::trace_event {
namespace {

TEST(TraceConfigTest, ChoosesCategoriesByPattern) {
  const struct {
    std::string_view filter;
    std::string_view category;
    bool enabled;
  } cases[] = {
      {"", "kestrane", true},
      {"", "disabled-by-default-memory", false},
      {"*", "disabled-by-default-memory", false},
      {"disabled-by-default-*", "disabled-by-default-memory", true},
      {"kestrane", "kestrane", true},
      {"kestrane", "kestrane.io", false},
      {"kestrane*", "kestrane.io", true},
      {" kestrane , gpu ", "gpu", true},
      {"-gpu", "gpu", false},
      {"-gpu", "kestrane", true},
      {"kestrane*,-kestrane.io", "kestrane.io", false},
      {"kestrane*,-kestrane.io", "kestrane.loop", true},
      {"-", "kestrane", true},
  };
  // All rows fail on the same line, so the trace names the filter and category that went wrong.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + std::string(c.category));
    EXPECT_EQ(TraceConfig(c.filter, "").IsCategoryEnabled(c.category), c.enabled);
  }
}

TEST(TraceConfigTest, ReadsOptionsAndTheDictionaryForm) {
  EXPECT_EQ(TraceConfig("", "").record_mode(), RecordMode::kUntilFull);
  // Options are separated by commas with optional spaces, and one that names no record mode leaves
  // the mode to the others.
  EXPECT_EQ(TraceConfig("", "enable-sampling, record-continuously").record_mode(), RecordMode::kContinuously);

  std::optional<Value> dict = JSONReader::Read(
      R"({"included_categories": ["io*", 3, ""], "excluded_categories": ["io.noisy"],
          "record_mode": "record-continuously"})");
  ASSERT_TRUE(dict && dict->is_dict());
  TraceConfig config(dict->GetDict());
  // The number 3 and the blank entry in the list are skipped without failing the whole config.
  EXPECT_EQ(config.included(), std::vector<std::string>{"io*"});
  EXPECT_TRUE(config.IsCategoryEnabled("io.disk"));
  EXPECT_FALSE(config.IsCategoryEnabled("io.noisy"));
  // Once something is included, a category that matches neither list is off.
  EXPECT_FALSE(config.IsCategoryEnabled("gpu"));
  EXPECT_EQ(config.record_mode(), RecordMode::kContinuously);
  EXPECT_TRUE(TraceConfig(Value::Dict()).IsCategoryEnabled("gpu"));
}

class TraceLogTest : public ::testing::Test {
 protected:
  // A failed ASSERT can leave a test while the log is still recording. Disabling first means
  // nothing new arrives while the leftovers are drained, and the capacity changes only once the
  // buffer is empty.
  void TearDown() override {
    log_->SetDisabled();
    log_->TakeEvents();
    log_->SetBufferCapacityForTesting(TraceLog::kDefaultBufferCapacity);
  }

  // The slice ends when this helper returns, so successive calls give slices that follow one
  // another and never nest.
  void Slice(const TraceCategory* category, std::string_view name) {
    ScopedTraceSlice slice(category, name);
    slice.AddArgument("step", name);
  }

  std::vector<std::string> NamesOf(const std::vector<TraceEvent>& events) {
    std::vector<std::string> names;
    for (const TraceEvent& event : events) names.push_back(event.name);
    return names;
  }

  TraceLog* log_ = TraceLog::GetInstance();
};

TEST_F(TraceLogTest, RecordsSlicesOfTheChosenCategoriesWhileEnabled) {
  const TraceCategory* chosen = log_->GetCategory("trace-log-test.chosen");
  const TraceCategory* other = log_->GetCategory("trace-log-test.other");
  // Asking again for a known name gives the same pointer, so callers can keep it and compare by
  // address.
  EXPECT_EQ(log_->GetCategory("trace-log-test.chosen"), chosen);
  EXPECT_TRUE(log_->GetKnownCategories().contains("trace-log-test.other"));

  Slice(chosen, "before");
  ASSERT_TRUE(log_->SetEnabled(TraceConfig("trace-log-test.chosen", "")));
  // A second enable during a recording is refused and the first filter stays in force, as the next
  // two checks show.
  EXPECT_FALSE(log_->SetEnabled(TraceConfig()));
  EXPECT_TRUE(chosen->is_enabled());
  EXPECT_FALSE(other->is_enabled());
  // A category made during the recording is switched by it too.
  const TraceCategory* late = log_->GetCategory("trace-log-test.chosen-later");
  // "trace-log-test.chosen" has no star, so it matches that whole name and not longer names that
  // begin with it.
  EXPECT_FALSE(late->is_enabled());
  Slice(chosen, "first");
  Slice(other, "skipped");
  Slice(chosen, "second");
  {
    // A slice that began while its category was on and ends after the recording is dropped.
    ScopedTraceSlice open(chosen, "open");
    log_->SetDisabled();
  }
  Slice(chosen, "after");

  std::vector<TraceEvent> events = log_->TakeEvents();
  EXPECT_EQ(NamesOf(events), (std::vector<std::string>{"first", "second"}));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].category, "trace-log-test.chosen");
  EXPECT_EQ(events[0].args, (TraceArguments{{"step", "first"}}));
  EXPECT_GT(events[0].process_id, 0);
  EXPECT_EQ(events[0].thread_id, CurrentTraceThreadId());
  // The first slice ended before the second began. Equality is allowed because both moments can
  // fall in the same microsecond.
  EXPECT_LE(events[0].timestamp_us + events[0].duration_us, events[1].timestamp_us);
  // Taking the events also empties the buffer.
  EXPECT_TRUE(log_->TakeEvents().empty());
}

// Six slices go into a buffer of four. Recording until full drops the newcomers and keeps 1 to 4,
// while continuous recording overwrites the oldest and keeps 3 to 6.
TEST_F(TraceLogTest, AFullBufferKeepsTheFirstOrTheLatestEvents) {
  const TraceCategory* category = log_->GetCategory("trace-log-test.full");
  log_->SetBufferCapacityForTesting(4);
  for (std::string_view mode : {kRecordUntilFull, kRecordContinuously}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(log_->SetEnabled(TraceConfig("trace-log-test.full", mode)));
    for (std::string_view name : {"1", "2", "3"}) Slice(category, name);
    TraceBufferUsage usage = log_->GetBufferUsage();
    // Three events in four places give 3 / 4 = 0.75.
    EXPECT_FLOAT_EQ(usage.fullness, 0.75f);
    EXPECT_EQ(usage.approximate_event_count, 3u);
    for (std::string_view name : {"4", "5", "6"}) Slice(category, name);
    EXPECT_FLOAT_EQ(log_->GetBufferUsage().fullness, 1.0f);
    log_->SetDisabled();
    // Taking the events here also clears the buffer for the next mode in the loop.
    EXPECT_EQ(NamesOf(log_->TakeEvents()), mode == kRecordUntilFull ? (std::vector<std::string>{"1", "2", "3", "4"})
                                                                    : (std::vector<std::string>{"3", "4", "5", "6"}));
  }
}

}  // namespace
}  // namespace base::trace_event
