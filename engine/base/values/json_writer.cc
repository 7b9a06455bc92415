/*
 * Converts a Value tree into an nlohmann::json tree and then dumps that tree as text. ToJson
 * recurses through dictionaries and lists and returns nullopt at the first value it cannot
 * represent; each enclosing level passes that on, so a failure deep in the tree fails the whole
 * write and no partial text comes out. Write is WriteWithOptions without options.
 */
#include "engine/base/values/json_writer.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/base/logging.h"

namespace base {

namespace {

// `depth` counts the containers around `value`; a container at a depth beyond the limit fails.
std::optional<nlohmann::json> ToJson(const Value& value, size_t depth, size_t max_depth) {
  switch (value.type()) {
    case Value::Type::NONE:
      return nlohmann::json(nullptr);
    case Value::Type::BOOLEAN:
      return nlohmann::json(value.GetBool());
    case Value::Type::INTEGER:
      return nlohmann::json(value.GetInt());
    case Value::Type::DOUBLE:
      if (!std::isfinite(value.GetDouble())) return std::nullopt;
      return nlohmann::json(value.GetDouble());
    case Value::Type::STRING:
      return nlohmann::json(value.GetString());
    case Value::Type::BINARY:
      return std::nullopt;
    case Value::Type::DICT: {
      // Only containers are limited: with max_depth 1, a list of integers passes at depth 0, while
      // a list inside it arrives with depth 1 and fails.
      if (depth >= max_depth) return std::nullopt;
      nlohmann::json object = nlohmann::json::object();
      for (const auto& [key, child] : value.GetDict()) {
        std::optional<nlohmann::json> converted = ToJson(child, depth + 1, max_depth);
        if (!converted) return std::nullopt;
        object.emplace(key, std::move(*converted));
      }
      return object;
    }
    case Value::Type::LIST: {
      if (depth >= max_depth) return std::nullopt;
      nlohmann::json array = nlohmann::json::array();
      for (const Value& child : value.GetList()) {
        std::optional<nlohmann::json> converted = ToJson(child, depth + 1, max_depth);
        if (!converted) return std::nullopt;
        array.push_back(std::move(*converted));
      }
      return array;
    }
  }
  NOTREACHED();
  return std::nullopt;
}

}  // namespace

bool JSONWriter::Write(const Value& node, std::string* json, size_t max_depth) {
  return WriteWithOptions(node, OPTIONS_NONE, json, max_depth);
}

bool JSONWriter::WriteWithOptions(const Value& node, int options, std::string* json, size_t max_depth) {
  CHECK(json);
  // Cleared before the conversion, so a caller that gets false never finds text from an earlier
  // write.
  json->clear();
  std::optional<nlohmann::json> converted = ToJson(node, 0, max_depth);
  if (!converted) return false;
  // A negative indent makes dump() put everything on one line.
  const int indent = (options & OPTIONS_PRETTY_PRINT) ? 2 : -1;
  *json = converted->dump(indent, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
  if (options & OPTIONS_PRETTY_PRINT) json->push_back('\n');
  return true;
}

}  // namespace base
