/*
 * Stores shortcuts as small JSON files and converts GUIDs to and from text. ReadLink and WriteLink
 * translate between a file and ShortcutProperties, whose `options` bits say which fields are set;
 * Merge copies just those fields from one set to another. Creating, updating and resolving a
 * shortcut are combinations of these three, so a new property has to be added to each of them.
 */
#include "engine/win/shell_link.h"

#include <cstdio>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"

namespace win {
namespace {

// Written into every link and compared on reading; a file with any other format string is not
// treated as a shortcut.
constexpr char kFormat[] = "kestrane-shortcut-1";

bool HexValue(char c, uint32_t* value) {
  if (c >= '0' && c <= '9') return *value = static_cast<uint32_t>(c - '0'), true;
  c = base::ToLowerASCII(c);
  if (c >= 'a' && c <= 'f') return *value = static_cast<uint32_t>(c - 'a' + 10), true;
  return false;
}

// Reads exactly `digits` characters from the front and ignores what follows. Callers pass at most
// 8, which fills the 32-bit result.
bool ReadHex(std::string_view text, size_t digits, uint32_t* out) {
  if (text.size() < digits) return false;
  uint32_t result = 0;
  for (size_t i = 0; i < digits; ++i) {
    uint32_t digit;
    if (!HexValue(text[i], &digit)) return false;
    // Each digit moves the earlier ones up by four bits: "1F" gives 1, then 1 x 16 + 15 = 31.
    result = result << 4 | digit;
  }
  *out = result;
  return true;
}

std::optional<ShortcutProperties> ReadLink(const base::FilePath& path) {
  std::string json;
  if (!base::ReadFileToString(path, &json)) return std::nullopt;
  std::optional<base::Value> value = base::JSONReader::Read(json);
  if (!value || !value->is_dict()) return std::nullopt;
  const base::Value::Dict& dict = value->GetDict();
  const std::string* format = dict.FindString("format");
  if (!format || *format != kFormat) return std::nullopt;
  ShortcutProperties properties;
  if (const std::string* text = dict.FindString("target")) properties.set_target(base::FilePath(*text));
  if (const std::string* text = dict.FindString("cwd")) properties.set_working_directory(base::FilePath(*text));
  if (const std::string* text = dict.FindString("arguments")) properties.set_arguments(base::UTF8ToUTF16(*text));
  if (const std::string* text = dict.FindString("description")) properties.set_description(base::UTF8ToUTF16(*text));
  if (const std::string* text = dict.FindString("icon")) {
    // The index is read only along with an icon path, and counts as 0 when missing.
    properties.set_icon(base::FilePath(*text), dict.FindInt("iconIndex").value_or(0));
  }
  if (const std::string* text = dict.FindString("appUserModelId")) properties.set_app_id(base::UTF8ToUTF16(*text));
  if (const std::string* text = dict.FindString("toastActivatorClsid")) {
    // An unreadable GUID leaves this one property unset; the link as a whole still reads.
    if (std::optional<Guid> guid = ParseGuid(*text)) properties.set_toast_activator_clsid(*guid);
  }
  return properties;
}

bool WriteLink(const base::FilePath& path, const ShortcutProperties& properties) {
  base::Value::Dict dict;
  dict.Set("format", kFormat);
  // A set but empty field is still written, so it stays distinct from one that was never set.
  const uint32_t set = properties.options;
  if (set & ShortcutProperties::kTarget) dict.Set("target", properties.target.value());
  if (set & ShortcutProperties::kWorkingDirectory) dict.Set("cwd", properties.working_directory.value());
  if (set & ShortcutProperties::kArguments) dict.Set("arguments", base::UTF16ToUTF8(properties.arguments));
  if (set & ShortcutProperties::kDescription) dict.Set("description", base::UTF16ToUTF8(properties.description));
  if (set & ShortcutProperties::kIcon) {
    dict.Set("icon", properties.icon.value());
    dict.Set("iconIndex", properties.icon_index);
  }
  if (set & ShortcutProperties::kAppId) dict.Set("appUserModelId", base::UTF16ToUTF8(properties.app_id));
  if (set & ShortcutProperties::kToastActivatorClsid) {
    dict.Set("toastActivatorClsid", FormatGuid(properties.toast_activator_clsid));
  }
  std::string json;
  if (!base::JSONWriter::Write(base::Value(std::move(dict)), &json)) return false;
  return base::WriteFileAtomically(path, json);
}

// Fields whose bit is not set in `from` keep their value in `into`.
void Merge(const ShortcutProperties& from, ShortcutProperties* into) {
  const uint32_t set = from.options;
  if (set & ShortcutProperties::kTarget) into->set_target(from.target);
  if (set & ShortcutProperties::kWorkingDirectory) into->set_working_directory(from.working_directory);
  if (set & ShortcutProperties::kArguments) into->set_arguments(from.arguments);
  if (set & ShortcutProperties::kDescription) into->set_description(from.description);
  if (set & ShortcutProperties::kIcon) into->set_icon(from.icon, from.icon_index);
  if (set & ShortcutProperties::kAppId) into->set_app_id(from.app_id);
  if (set & ShortcutProperties::kToastActivatorClsid) into->set_toast_activator_clsid(from.toast_activator_clsid);
}

}  // namespace

bool Guid::IsZero() const { return *this == Guid(); }

std::string FormatGuid(const Guid& guid) {
  // The text takes 38 characters, two braces, four dashes and 32 digits, plus the terminator: 39
  // of the 40 bytes.
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1, guid.data2,
                guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                guid.data4[6], guid.data4[7]);
  return text;
}

std::optional<Guid> ParseGuid(std::string_view text) {
  // Braces are optional but must come as a pair: 38 characters with both become the inner 36, and
  // every other length fails below.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  // With the length fixed at 36 here, the substr offsets below cannot run past the end.
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    return std::nullopt;
  }
  Guid guid;
  uint32_t value = 0;
  if (!ReadHex(text, 8, &guid.data1)) return std::nullopt;
  if (!ReadHex(text.substr(9), 4, &value)) return std::nullopt;
  guid.data2 = static_cast<uint16_t>(value);
  if (!ReadHex(text.substr(14), 4, &value)) return std::nullopt;
  guid.data3 = static_cast<uint16_t>(value);
  // The last eight bytes span two groups: offsets 19 and 21 lie before the dash at 23, the other
  // six start at 24. A dash anywhere else fails as a hex digit.
  const size_t starts[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text.substr(starts[i]), 2, &value)) return std::nullopt;
    guid.data4[i] = static_cast<uint8_t>(value);
  }
  return guid;
}

bool CreateOrUpdateShortcutLink(const base::FilePath& path, const ShortcutProperties& properties,
                                ShortcutOperation operation) {
  switch (operation) {
    case ShortcutOperation::kCreateAlways:
      return WriteLink(path, properties);
    case ShortcutOperation::kReplaceExisting:
      // The old link is read only to prove that a valid one exists; its properties are dropped,
      // unlike in an update.
      if (!ReadLink(path)) return false;
      return WriteLink(path, properties);
    case ShortcutOperation::kUpdateExisting: {
      std::optional<ShortcutProperties> existing = ReadLink(path);
      if (!existing) return false;
      // The new properties win, and whatever they leave unset stays as the file had it.
      Merge(properties, &*existing);
      return WriteLink(path, *existing);
    }
  }
  // Reached only when `operation` holds none of the listed values.
  return false;
}

bool ResolveShortcutProperties(const base::FilePath& path, uint32_t mask, ShortcutProperties* properties) {
  std::optional<ShortcutProperties> link = ReadLink(path);
  if (!link) return false;
  ShortcutProperties resolved;
  // Clearing the unwanted bits makes Merge skip those fields. A property that was asked for but is
  // absent from the link keeps its default, and the call still succeeds.
  link->options &= mask;
  Merge(*link, &resolved);
  *properties = std::move(resolved);
  return true;
}

}  // namespace win
