/*
 * Finds, stores and removes values in nested dictionaries by dotted path. The three operations
 * share one recursion: FirstKey splits off a key, the matching child dictionary is looked up, and
 * the same function goes on there with the rest until no rest is left.
 */
#include "engine/prefs/pref_path.h"

#include <utility>

#include "engine/base/logging.h"

namespace prefs {

namespace {

// Splits off the first key of `path`; `rest` is empty when it was the last one.
std::string_view FirstKey(std::string_view path, std::string_view* rest) {
  // "a.b.c" gives "a" and the rest "b.c". ".a" and "a." fail the check at once; "a..b" fails one
  // level down, when ".b" is split.
  size_t dot = path.find('.');
  std::string_view key = path.substr(0, dot);
  *rest = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  CHECK(!key.empty() && (dot == std::string_view::npos || !rest->empty()))
      << "preference path with an empty key: \"" << path << "\"";
  return key;
}

}  // namespace

bool IsValidPrefPath(std::string_view path) {
  return !path.empty() && path.front() != '.' && path.back() != '.' && path.find("..") == std::string_view::npos;
}

const base::Value* FindPrefPath(const base::Value::Dict& root, std::string_view path) {
  std::string_view rest;
  std::string_view key = FirstKey(path, &rest);
  const base::Value* value = root.Find(key);
  if (!value || rest.empty()) return value;
  const base::Value::Dict* child = value->GetIfDict();
  return child ? FindPrefPath(*child, rest) : nullptr;
}

base::Value* SetPrefPath(base::Value::Dict& root, std::string_view path, base::Value value) {
  std::string_view rest;
  std::string_view key = FirstKey(path, &rest);
  if (rest.empty()) return root.Set(key, std::move(value));
  base::Value* child = root.Find(key);
  if (!child || !child->is_dict()) child = root.Set(key, base::Value::Dict());
  return SetPrefPath(child->GetDict(), rest, std::move(value));
}

bool RemovePrefPath(base::Value::Dict& root, std::string_view path) {
  std::string_view rest;
  std::string_view key = FirstKey(path, &rest);
  if (rest.empty()) return root.Remove(key);
  base::Value::Dict* child = root.FindDict(key);
  if (!child || !RemovePrefPath(*child, rest)) return false;
  // Runs as the recursion unwinds, after a successful removal: taking "a.b" from {"a": {"b": 1}}
  // empties "a", which then goes too.
  if (child->empty()) root.Remove(key);
  return true;
}

}  // namespace prefs
