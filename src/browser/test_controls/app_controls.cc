#include "src/browser/test_controls/app_controls.h"

#include <string>
#include <vector>

#include "engine/base/strings/utf_string_conversions.h"
#include "engine/win/registry.h"
#include "src/binding/dictionary.h"

namespace test_controls {
namespace {

// "HKCU", "HKLM" or "HKCR"; anything else reads as HKCU.
win::RegistryRoot RootByName(const std::string& name) {
  if (name == "HKLM") return win::RegistryRoot::kLocalMachine;
  if (name == "HKCR") return win::RegistryRoot::kClassesRoot;
  return win::RegistryRoot::kCurrentUser;
}

bool RegistryKeyExists(const std::string& root, const std::u16string& path) {
  win::RegKey key;
  return key.Open(RootByName(root), path, win::KEY_QUERY_VALUE);
}

// { type, text } for a text value, { type, bytes } for any other; null when there is none.
v8::Local<v8::Value> RegistryValue(v8::Isolate* isolate, const std::string& root, const std::u16string& path,
                                   const std::u16string& name) {
  win::RegKey key;
  std::vector<uint8_t> data;
  uint32_t type = 0;
  if (!key.Open(RootByName(root), path, win::KEY_QUERY_VALUE) || !key.ReadRawValue(name, SIZE_MAX, &data, &type))
    return v8::Null(isolate);
  binding::Dictionary value = binding::Dictionary::CreateEmpty(isolate);
  value.Set("type", static_cast<int32_t>(type));
  if (type == win::REG_SZ) {
    value.Set("text", std::string(data.begin(), data.end()));
  } else {
    std::vector<int32_t> bytes(data.begin(), data.end());
    value.Set("bytes", bytes);
  }
  return value.GetHandle();
}

// The value names of the key, in write order.
std::vector<std::u16string> RegistryValueNames(const std::string& root, const std::u16string& path) {
  win::RegKey key;
  if (!key.Open(RootByName(root), path, win::KEY_QUERY_VALUE)) return {};
  return key.ValueNames();
}

// Writes a text value, making the key; HKLM only while seeding is allowed.
bool WriteRegistryText(const std::string& root, const std::u16string& path, const std::u16string& name,
                       const std::u16string& text) {
  win::RegistryRoot registry_root = RootByName(root);
  if (registry_root == win::RegistryRoot::kLocalMachine) win::SetMachineRootWritableForTesting(true);
  win::RegKey key;
  bool written = key.Create(registry_root, path, win::KEY_ALL_ACCESS) && key.WriteValue(name, text);
  win::SetMachineRootWritableForTesting(false);
  return written;
}

}  // namespace

void AddAppControls(binding::ModuleExports& members) {
  members.SetMethod("registryKeyExists", &RegistryKeyExists)
      .SetMethod("registryValue", &RegistryValue)
      .SetMethod("registryValueNames", &RegistryValueNames)
      .SetMethod("writeRegistryText", &WriteRegistryText);
}

}  // namespace test_controls
