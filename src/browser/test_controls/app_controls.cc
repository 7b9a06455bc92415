/*
 * Lets test scripts inspect and steer what the application exchanges with Windows, the network
 * service and its own message box. The functions keep no state here: each converts script
 * arguments, calls the layer that holds the record, and copies the answer into fresh script
 * values. Where a record may be absent, the object-returning readers give null, so a test can tell
 * "nothing there" from an empty record. AddAppControls, at the end, binds the functions to the
 * names scripts use.
 */
#include "src/browser/test_controls/app_controls.h"

#include <string>
#include <vector>

#include "engine/base/strings/utf_string_conversions.h"
#include "engine/net/stub_resolver_config.h"
#include "engine/win/registry.h"
#include "engine/win/shell_records.h"
#include "src/binding/dictionary.h"
#include "src/browser/app/api/jump_list_converter.h"
#include "src/browser/dialog/alert_box.h"

namespace test_controls {
namespace {

// "HKCU", "HKLM" or "HKCR"; anything else reads as HKCU.
win::RegistryRoot RootByName(const std::string& name) {
  if (name == "HKLM") return win::RegistryRoot::kLocalMachine;
  if (name == "HKCR") return win::RegistryRoot::kClassesRoot;
  // A misspelt root is not reported: "HKLN" reads and writes under the current user, so a test
  // sees a missing key there instead of an error.
  return win::RegistryRoot::kCurrentUser;
}

bool RegistryKeyExists(const std::string& root, const std::u16string& path) {
  win::RegKey key;
  // The answer is whether the key opens with query rights, so a failure to open for another reason
  // also reads as absent.
  return key.Open(RootByName(root), path, win::KEY_QUERY_VALUE);
}

// { type, text } for a text value, { type, bytes } for any other; null when there is none.
v8::Local<v8::Value> RegistryValue(v8::Isolate* isolate, const std::string& root, const std::u16string& path,
                                   const std::u16string& name) {
  win::RegKey key;
  std::vector<uint8_t> data;
  uint32_t type = 0;
  // The order matters: the value is read only through a key that opened, and a missing key and a
  // missing value both end as null.
  if (!key.Open(RootByName(root), path, win::KEY_QUERY_VALUE) || !key.ReadRawValue(name, SIZE_MAX, &data, &type))
    return v8::Null(isolate);
  binding::Dictionary value = binding::Dictionary::CreateEmpty(isolate);
  value.Set("type", static_cast<int32_t>(type));
  // Only REG_SZ counts as text; other string types, such as REG_EXPAND_SZ, come back as bytes.
  if (type == win::REG_SZ) {
    value.Set("text", std::string(data.begin(), data.end()));
  } else {
    // Widening each byte to an integer gives scripts an array of plain numbers from 0 to 255: the
    // bytes 01 FF arrive as [1, 255].
    std::vector<int32_t> bytes(data.begin(), data.end());
    value.Set("bytes", bytes);
  }
  return value.GetHandle();
}

// The value names of the key, in write order.
std::vector<std::u16string> RegistryValueNames(const std::string& root, const std::u16string& path) {
  win::RegKey key;
  // A key that does not open gives the same empty list as a key without values; registryKeyExists
  // tells the two apart.
  if (!key.Open(RootByName(root), path, win::KEY_QUERY_VALUE)) return {};
  return key.ValueNames();
}

// Writes a text value, making the key; HKLM only while seeding is allowed.
bool WriteRegistryText(const std::string& root, const std::u16string& path, const std::u16string& name,
                       const std::u16string& text) {
  win::RegistryRoot registry_root = RootByName(root);
  // The permission has to be on before Create, which already writes when the key is new.
  if (registry_root == win::RegistryRoot::kLocalMachine) win::SetMachineRootWritableForTesting(true);
  win::RegKey key;
  // The value is written only when the key could be made or opened, so false covers a failure of
  // either step.
  bool written = key.Create(registry_root, path, win::KEY_ALL_ACCESS) && key.WriteValue(name, text);
  // Runs for each root and after a failed write too, so the machine root does not stay writable
  // for code that runs after this call.
  win::SetMachineRootWritableForTesting(false);
  return written;
}

// The shell's records of the taskbar identity `app_id`.
std::vector<std::string> RecentDocuments(const std::u16string& app_id) {
  std::vector<std::string> paths;
  // The paths are copied out as strings, in the order the shell's record gives them.
  for (const base::FilePath& path : win::RecentDocuments(app_id)) paths.push_back(path.value());
  return paths;
}

std::u16string AppUserModelId() { return win::GetCurrentProcessAppUserModelId(); }

// [[{key, keyUp}, ...], ...]: each call's inputs, oldest call first.
v8::Local<v8::Value> KeyboardInputs(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> calls;
  // The outer array keeps the grouping by call, so a test can check that a key combination was
  // sent in one piece and not key by key.
  for (const std::vector<win::KeyboardInput>& call : win::RecordedKeyboardInput()) {
    std::vector<v8::Local<v8::Value>> inputs;
    for (const win::KeyboardInput& input : call) {
      binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
      entry.Set("key", static_cast<int32_t>(input.virtual_key));
      // The flags are a bit mask, so the key-up bit is tested alone and other bits do not disturb
      // it. A recorded press and release of key 65 reads {key: 65, keyUp: false}, {key: 65, keyUp:
      // true}.
      entry.Set("keyUp", (input.flags & win::KEYEVENTF_KEYUP) != 0);
      inputs.push_back(entry.GetHandle());
    }
    calls.push_back(v8::Array::New(isolate, inputs.data(), inputs.size()));
  }
  return v8::Array::New(isolate, calls.data(), calls.size());
}

void SetWindowsVersion(int version) { win::SetWindowsVersionForTesting(version); }

// [{type, name, items: [removed-item form]}], or null without a committed list.
v8::Local<v8::Value> JumpList(v8::Isolate* isolate, const std::u16string& app_id) {
  std::optional<std::vector<win::DestinationCategory>> list = win::CommittedDestinationList(app_id);
  // Null means that no list was committed; a committed list without categories gives an empty
  // array.
  if (!list) return v8::Null(isolate);
  std::vector<v8::Local<v8::Value>> categories;
  for (const win::DestinationCategory& category : *list) {
    binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
    entry.Set("type", category.type);
    entry.Set("name", category.name);
    entry.Set("items", category.items);
    categories.push_back(entry.GetHandle());
  }
  return v8::Array::New(isolate, categories.data(), categories.size());
}

// Items in the form scripts give them (a task needs program and title).
bool SetRemovedJumpListItems(const std::u16string& app_id, const std::vector<win::DestinationItem>& items) {
  win::SetRemovedDestinationsForTesting(app_id, items);
  // The result is constant and says nothing about the items; arguments have been converted by the
  // time the body runs.
  return true;
}

void SetJumpListFailures(bool begin_fails, bool commit_fails) {
  win::SetDestinationListFailuresForTesting(begin_fails, commit_fails);
}

// {type, message, iconWidth} of the last message box, or null.
v8::Local<v8::Value> LastMessageBox(v8::Isolate* isolate) {
  // The settings stay owned by the alert box code, so they are copied into the script object at
  // once and the pointer is not kept.
  const api::MessageBoxSettings* settings = browser::alert_box::LastAlertSettings();
  if (!settings) return v8::Null(isolate);
  binding::Dictionary box = binding::Dictionary::CreateEmpty(isolate);
  box.Set("type", settings->type);
  box.Set("message", settings->message);
  // 0 stands for a box without an icon, which spares the test a separate flag.
  box.Set("iconWidth", settings->icon.IsEmpty() ? 0 : settings->icon.width());
  return box.GetHandle();
}

// {builtIn, secureDnsMode, servers: [{template, usePost}], additionalQueryTypes}: the network service's record.
v8::Local<v8::Value> StubResolverConfig(v8::Isolate* isolate) {
  // A copy taken now: a script that changes the resolver settings must call again to see the new
  // ones.
  net::StubResolverConfig config = net::GetStubResolverConfig();
  binding::Dictionary dict = binding::Dictionary::CreateEmpty(isolate);
  dict.Set("builtIn", config.insecure_stub_resolver_enabled);
  // The mode goes out as the enumerator's number, so reordering the enum changes what tests
  // compare against.
  dict.Set("secureDnsMode", static_cast<int32_t>(config.secure_dns_mode));
  std::vector<v8::Local<v8::Value>> servers;
  for (const net::DohServer& server : config.doh_servers) {
    binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
    entry.Set("template", server.server_template);
    entry.Set("usePost", server.use_post);
    servers.push_back(entry.GetHandle());
  }
  dict.Set("servers", v8::Array::New(isolate, servers.data(), servers.size()).As<v8::Value>());
  dict.Set("additionalQueryTypes", config.additional_dns_types_enabled);
  return dict.GetHandle();
}

}  // namespace

// The strings are the interface test scripts depend on, and each function's C++ signature fixes
// the arguments its script method takes; changing either means changing the tests.
void AddAppControls(binding::ModuleExports& members) {
  members.SetMethod("registryKeyExists", &RegistryKeyExists)
      .SetMethod("registryValue", &RegistryValue)
      .SetMethod("registryValueNames", &RegistryValueNames)
      .SetMethod("writeRegistryText", &WriteRegistryText)
      .SetMethod("recentDocuments", &RecentDocuments)
      .SetMethod("appUserModelId", &AppUserModelId)
      .SetMethod("keyboardInputs", &KeyboardInputs)
      .SetMethod("setWindowsVersion", &SetWindowsVersion)
      .SetMethod("jumpList", &JumpList)
      .SetMethod("setRemovedJumpListItems", &SetRemovedJumpListItems)
      .SetMethod("setJumpListFailures", &SetJumpListFailures)
      .SetMethod("lastMessageBox", &LastMessageBox)
      .SetMethod("stubResolverConfig", &StubResolverConfig);
}

}  // namespace test_controls
