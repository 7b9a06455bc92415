#pragma once

// What a recording records: which categories, and what happens when the buffer is full.
//
// Two forms. The category-filter form takes a comma-separated list of category patterns (a trailing `*`
// matches any rest; a leading `-` excludes) and a comma-separated list of options (`record-until-full`, the
// default, or `record-continuously`; other options are ignored). The dictionary form takes
// `included_categories` and `excluded_categories` (lists of patterns) and `record_mode` (one of the two
// option words).
//
// With no included pattern every category is recorded. Categories whose names start with
// `disabled-by-default-` are recorded only by a pattern that starts so too. An excluded pattern wins over an
// included one.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/values/values.h"

namespace base::trace_event {

inline constexpr char kRecordUntilFull[] = "record-until-full";
inline constexpr char kRecordContinuously[] = "record-continuously";
inline constexpr char kDisabledByDefaultPrefix[] = "disabled-by-default-";

// The dictionary form's keys.
inline constexpr char kIncludedCategoriesKey[] = "included_categories";
inline constexpr char kExcludedCategoriesKey[] = "excluded_categories";
inline constexpr char kRecordModeKey[] = "record_mode";

enum class RecordMode {
  // New events are dropped once the buffer is full.
  kUntilFull,
  // The oldest events give way to new ones.
  kContinuously,
};

class TraceConfig {
 public:
  // Every category but the disabled-by-default ones, until full.
  TraceConfig();
  TraceConfig(std::string_view category_filter, std::string_view trace_options);
  explicit TraceConfig(const Value::Dict& config);

  bool IsCategoryEnabled(std::string_view category) const;
  RecordMode record_mode() const { return record_mode_; }

  const std::vector<std::string>& included() const { return included_; }
  const std::vector<std::string>& excluded() const { return excluded_; }

 private:
  std::vector<std::string> included_;
  std::vector<std::string> excluded_;
  RecordMode record_mode_ = RecordMode::kUntilFull;
};

}  // namespace base::trace_event
