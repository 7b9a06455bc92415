#pragma once

// Jump lists and user tasks between scripts and the shell's records (engine/win/shell_records.h).
//
// Category: { type?: 'custom'|'frequent'|'recent'|'tasks', name?, items? } (type default: 'tasks' without a
// name, 'custom' with one; an empty name fails; custom and tasks categories need an items array). Item:
// { type: 'task'|'separator'|'file', path (file), program, title, args?, description?, workingDirectory?,
// iconPath?, iconIndex (required with iconPath) }. User task: as a task item, its arguments under `arguments`.
// Items go back to scripts (the removed ones) with the type's name and the keys of their type.

#include <v8.h>

#include <string>
#include <vector>

#include "engine/win/shell_records.h"
#include "src/binding/converter.h"

namespace api {

// One taskbar user task.
struct UserTask {
  base::FilePath program;
  std::u16string arguments;
  std::u16string title;
  std::u16string description;
  base::FilePath working_directory;
  base::FilePath icon_path;
  int icon_index = 0;
};
using UserTaskList = std::vector<UserTask>;

// The text of a jump-list result code: "ok", "argumentError", "error", the append failures' texts; empty for
// any other code.
std::string JumpListResultText(int code);

}  // namespace api

namespace binding {

template <>
struct Converter<win::DestinationItem> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const win::DestinationItem& item);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, win::DestinationItem* out);
};

template <>
struct Converter<win::DestinationCategory> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, win::DestinationCategory* out);
};

template <>
struct Converter<api::UserTask> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, api::UserTask* out);
};

}  // namespace binding
