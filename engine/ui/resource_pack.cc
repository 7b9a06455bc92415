/*
 * Reads a JSON pack into two tables keyed by integer id, one of UTF-16 strings and one of shared
 * bytes. LoadFromPath handles the file and the logging, while Parse works on text alone and
 * reports failure as a message. Loading is all or nothing: one bad entry discards the pack.
 */
#include "engine/ui/resource_pack.h"

#include <optional>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"
#include "engine/base/strings/base64.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/values.h"

namespace ui {

namespace {

// JSON object keys are text, so the numeric ids have to be converted back from strings.
std::optional<int> ParseId(const std::string& key) {
  int id = 0;
  if (!base::StringToInt(key, &id)) return std::nullopt;
  return id;
}

// The bytes of one "data" entry: a text, or an object holding them as base64.
scoped_refptr<base::RefCountedBytes> ReadDataEntry(const base::Value& entry) {
  // A plain text entry supplies its own bytes, with no base64 decoding.
  if (const std::string* text = entry.GetIfString()) return base::MakeRefCounted<base::RefCountedBytes>(*text);
  const base::Value::Dict* encoded = entry.GetIfDict();
  if (!encoded) return nullptr;
  const std::string* base64 = encoded->FindString("base64");
  std::string bytes;
  // A missing "base64" member and text that won't decode both give null, which Parse turns into an
  // error naming the key.
  if (!base64 || !base::Base64Decode(*base64, &bytes)) return nullptr;
  return base::MakeRefCounted<base::RefCountedBytes>(bytes);
}

}  // namespace

ResourcePack::ResourcePack() = default;
ResourcePack::~ResourcePack() = default;

std::unique_ptr<ResourcePack> ResourcePack::LoadFromPath(const base::FilePath& path) {
  std::string text;
  if (!base::ReadFileToString(path, &text)) {
    LOG(WARNING) << "Cannot read the resource pack " << path.value();
    return nullptr;
  }
  // Parse doesn't know the path, so the message is joined with it here before being reduced to
  // null for the caller.
  base::Expected<std::unique_ptr<ResourcePack>, std::string> pack = Parse(text);
  if (!pack) {
    LOG(WARNING) << "The resource pack " << path.value() << " is not used: " << pack.error();
    return nullptr;
  }
  return std::move(pack).value();
}

base::Expected<std::unique_ptr<ResourcePack>, std::string> ResourcePack::Parse(std::string_view text) {
  auto fail = [](std::string why) { return base::Unexpected(std::move(why)); };
  base::JSONReader::ValueWithError parsed =
      base::JSONReader::ReadAndReturnValueWithError(text, base::JSON_PARSE_RELAXED);
  if (!parsed.value) return fail(parsed.error_message);
  const base::Value::Dict* root = parsed.value->GetIfDict();
  if (!root) return fail("not a JSON object");

  std::unique_ptr<ResourcePack> pack(new ResourcePack());
  // Both sections are optional; an object with neither makes a valid, empty pack.
  if (const base::Value* strings = root->Find("strings")) {
    if (!strings->is_dict()) return fail("\"strings\" is not an object");
    for (const auto [key, value] : strings->GetDict()) {
      std::optional<int> id = ParseId(key);
      // Returning here also frees the partly filled pack, so no half-loaded table gets out.
      if (!id || !value.is_string()) return fail("bad string entry \"" + key + "\"");
      // If two keys convert to the same id, the later entry replaces the earlier one.
      pack->strings_[*id] = base::UTF8ToUTF16(value.GetString());
    }
  }
  if (const base::Value* data = root->Find("data")) {
    if (!data->is_dict()) return fail("\"data\" is not an object");
    for (const auto [key, value] : data->GetDict()) {
      std::optional<int> id = ParseId(key);
      // A bad id skips reading the entry, so the single null test below covers both faults.
      scoped_refptr<base::RefCountedBytes> bytes = id ? ReadDataEntry(value) : nullptr;
      if (!bytes) return fail("bad data entry \"" + key + "\"");
      pack->data_[*id] = std::move(bytes);
    }
  }
  return pack;
}

const std::u16string* ResourcePack::FindString(int message_id) const {
  auto it = strings_.find(message_id);
  // Null means the id is absent, while an empty string comes back as a valid pointer. The pointer
  // leads into the pack's own table and must not outlive the pack.
  return it == strings_.end() ? nullptr : &it->second;
}

const scoped_refptr<base::RefCountedBytes>* ResourcePack::FindData(int resource_id) const {
  auto it = data_.find(resource_id);
  // Lends the stored reference itself: callers can read through it, or copy it to keep the bytes
  // beyond the pack.
  return it == data_.end() ? nullptr : &it->second;
}

}  // namespace ui
