#pragma once

// How the application starts when the user logs in: what scripts ask for and what the system reports back.

#include <string>
#include <vector>

namespace api {

struct LoginStartupEntry {
  std::u16string name;
  std::u16string path;
  std::u16string scope;
  std::vector<std::u16string> args;
  bool enabled = true;
};

using LoginStartupEntryList = std::vector<LoginStartupEntry>;

struct LoginStartupSettings {
  bool open_at_login = false;
  bool open_as_hidden = false;
  bool restore_state = false;
  bool was_opened_at_login = false;
  bool was_opened_as_hidden = false;
  std::u16string path;
  std::vector<std::u16string> args;
  bool enabled = true;
  std::u16string name;
  bool executable_will_launch_at_login = false;
  LoginStartupEntryList launch_items;
};

}  // namespace api
