/*
 * Converts a client's process id to decimal switch text and back, with parsing stricter than
 * formatting.
 */
#include "engine/crash/client_data.h"

#include <algorithm>

#include "engine/base/strings/string_number_conversions.h"

namespace crash {

std::string ClientData::ToSwitchValue() const { return base::NumberToString(client_process_id); }

std::optional<ClientData> ClientData::FromSwitchValue(std::string_view value) {
  if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int process_id = 0;
  // "0" passes the digit check and parses, so only the <= 0 test turns it away.
  if (!base::StringToInt(value, &process_id) || process_id <= 0) return std::nullopt;
  return ClientData{process_id};
}

}  // namespace crash
