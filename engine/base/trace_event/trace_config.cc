/*
 * Turns either form of configuration into two pattern lists and a record mode, and answers for a
 * category name whether it is recorded. Exclusions are tried first, then the included patterns or,
 * without them, the default set. TraceLog puts that question when it sets a category's flag during
 * a recording, not for each event.
 */
#include "engine/base/trace_event/trace_config.h"

#include <algorithm>

#include "engine/base/strings/string_split.h"

namespace base::trace_event {

namespace {

bool MatchesPattern(std::string_view category, std::string_view pattern) {
  // Only a pattern that names them reaches the disabled-by-default categories.
  if (category.starts_with(kDisabledByDefaultPrefix) && !pattern.starts_with(kDisabledByDefaultPrefix)) return false;
  // `net*` is compared as the prefix `net`, so it takes `net` itself as well as `network`. A bare
  // `*` leaves an empty prefix, which matches whatever got past the check above.
  if (pattern.ends_with('*')) return category.starts_with(pattern.substr(0, pattern.size() - 1));
  return category == pattern;
}

bool MatchesAny(std::string_view category, const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return MatchesPattern(category, pattern); });
}

std::vector<std::string> StringsOf(const Value::List* list) {
  std::vector<std::string> strings;
  if (!list) return strings;
  for (const Value& item : *list) {
    if (item.is_string() && !item.GetString().empty()) strings.push_back(item.GetString());
  }
  return strings;
}

}  // namespace

TraceConfig::TraceConfig() = default;

TraceConfig::TraceConfig(std::string_view category_filter, std::string_view trace_options) {
  for (const std::string& pattern : SplitString(category_filter, ",", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY)) {
    if (pattern.starts_with('-')) {
      // A lone `-` names nothing and is dropped, so no empty pattern enters the list.
      if (pattern.size() > 1) excluded_.push_back(pattern.substr(1));
    } else {
      included_.push_back(pattern);
    }
  }
  for (const std::string& option : SplitString(trace_options, ",", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY)) {
    // When both words are given the later one wins, since each match overwrites the mode.
    if (option == kRecordContinuously) record_mode_ = RecordMode::kContinuously;
    if (option == kRecordUntilFull) record_mode_ = RecordMode::kUntilFull;
  }
}

TraceConfig::TraceConfig(const Value::Dict& config)
    : included_(StringsOf(config.FindList(kIncludedCategoriesKey))),
      excluded_(StringsOf(config.FindList(kExcludedCategoriesKey))) {
  const std::string* mode = config.FindString(kRecordModeKey);
  if (mode && *mode == kRecordContinuously) record_mode_ = RecordMode::kContinuously;
}

bool TraceConfig::IsCategoryEnabled(std::string_view category) const {
  if (MatchesAny(category, excluded_)) return false;
  // A filter of exclusions alone, such as `-noisy`, gets here for the other categories.
  if (included_.empty()) return !category.starts_with(kDisabledByDefaultPrefix);
  return MatchesAny(category, included_);
}

}  // namespace base::trace_event
