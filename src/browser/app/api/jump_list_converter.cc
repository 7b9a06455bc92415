/*
 * Converts jump list categories, their items and user tasks from script objects to native records,
 * and items back again for the removed ones. Task items and user tasks go through one shared field
 * reader and differ in the key for their arguments. A missing required field makes a converter
 * return false, which lets the caller refuse the value; the output may be partly filled by then.
 * The numeric results of a jump list change are turned into text here too.
 */
#include "src/browser/app/api/jump_list_converter.h"

#include <array>

#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/lookup_enum_by_name.h"

namespace api {

namespace {

// The position of a text is its result code, so new texts belong at the end; inserting one would
// shift the codes after it.
constexpr const char* kResultTexts[] = {"ok",
                                        "argumentError",
                                        "error",
                                        "invalidSeparatorError",
                                        "fileTypeRegistrationError",
                                        "customCategoryAccessDeniedError"};

}  // namespace

// A code outside the table gives an empty string instead of reading past its end: with six texts,
// -1 and 6 both do.
std::string JumpListResultText(int code) {
  if (code < 0 || code >= static_cast<int>(std::size(kResultTexts))) return std::string();
  return kResultTexts[code];
}

}  // namespace api

namespace binding {

namespace {

constexpr char kTypeKey[] = "type";
constexpr char kNameKey[] = "name";
constexpr char kItemsKey[] = "items";
constexpr char kPathKey[] = "path";
constexpr char kProgramKey[] = "program";
constexpr char kArgsKey[] = "args";
constexpr char kArgumentsKey[] = "arguments";
constexpr char kTitleKey[] = "title";
constexpr char kDescriptionKey[] = "description";
constexpr char kWorkingDirectoryKey[] = "workingDirectory";
constexpr char kIconPathKey[] = "iconPath";
constexpr char kIconIndexKey[] = "iconIndex";

// The category converter below compares against these values as plain numbers, so they have to
// change together.
constexpr std::array<EnumNameEntry, 4> kCategoryTypes{
    {EnumName("custom", 0), EnumName("frequent", 1), EnumName("recent", 2), EnumName("tasks", 3)}};
static_assert(IsSortedByName(kCategoryTypes));
constexpr std::array<EnumNameEntry, 3> kItemTypes{{EnumName("file", win::DestinationItem::kFile),
                                                   EnumName("separator", win::DestinationItem::kSeparator),
                                                   EnumName("task", win::DestinationItem::kTask)}};
static_assert(IsSortedByName(kItemTypes));

// Every type other than separator and file is named "task", so an unexpected value still yields a
// name.
const char* ItemTypeName(int type) {
  switch (type) {
    case win::DestinationItem::kSeparator:
      return "separator";
    case win::DestinationItem::kFile:
      return "file";
  }
  return "task";
}

// The task fields shared by task items and user tasks; the arguments are read by the caller.
template <typename Record>
bool ReadTaskFields(Dictionary& dict, Record* out) {
  // The two record types keep the program under different member names. The choice is made with if
  // constexpr so that the branch naming a member the record lacks is not compiled.
  base::FilePath* program;
  if constexpr (std::is_same_v<Record, api::UserTask>) {
    program = &out->program;
  } else {
    program = &out->path;
  }
  // The program and the title are required. An icon path must come with an index, while an index
  // without a path is ignored.
  if (!dict.Get(kProgramKey, program) || !dict.Get(kTitleKey, &out->title)) return false;
  if (dict.Get(kIconPathKey, &out->icon_path) && !dict.Get(kIconIndexKey, &out->icon_index)) return false;
  // The results of these two reads are not checked, so a missing description or working directory
  // does not fail the task.
  dict.Get(kDescriptionKey, &out->description);
  dict.Get(kWorkingDirectoryKey, &out->working_directory);
  return true;
}

}  // namespace

// The path member serves two kinds: it appears as "path" for a file and as "program" for a task. A
// separator carries nothing but its type.
v8::Local<v8::Value> Converter<win::DestinationItem>::ToScript(v8::Isolate* isolate, const win::DestinationItem& item) {
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set(kTypeKey, std::string(ItemTypeName(item.type)));
  if (item.type == win::DestinationItem::kFile) {
    dict.Set(kPathKey, item.path);
  } else if (item.type == win::DestinationItem::kTask) {
    dict.Set(kProgramKey, item.path);
    dict.Set(kArgsKey, item.arguments);
    dict.Set(kTitleKey, item.title);
    dict.Set(kIconPathKey, item.icon_path);
    dict.Set(kIconIndexKey, item.icon_index);
    dict.Set(kDescriptionKey, item.description);
    dict.Set(kWorkingDirectoryKey, item.working_directory);
  }
  return dict.GetHandle();
}

bool Converter<win::DestinationItem>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                 win::DestinationItem* out) {
  Dictionary dict;
  v8::Local<v8::Value> type;
  if (!ConvertFromScript(isolate, value, &dict) || !dict.Get(kTypeKey, &type) ||
      !LookupEnumByName(isolate, type, kItemTypes, &out->type)) {
    return false;
  }
  // Files and separators return from the switch; only a task goes on to the shared fields below
  // it. A file needs a path, a separator nothing more.
  switch (out->type) {
    case win::DestinationItem::kFile:
      return dict.Get(kPathKey, &out->path);
    case win::DestinationItem::kSeparator:
      return true;
  }
  if (!ReadTaskFields(dict, out)) return false;
  dict.Get(kArgsKey, &out->arguments);
  return true;
}

bool Converter<win::DestinationCategory>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                     win::DestinationCategory* out) {
  Dictionary dict;
  if (!ConvertFromScript(isolate, value, &dict)) return false;
  // A name that is given must not be empty, but leaving it out is allowed.
  if (dict.Get(kNameKey, &out->name) && out->name.empty()) return false;
  v8::Local<v8::Value> type;
  if (!dict.Get(kTypeKey, &type) || !LookupEnumByName(isolate, type, kCategoryTypes, &out->type)) {
    // A missing or unknown type is worked out from the name and is not an error: a category named
    // "Docs" becomes 0, custom, and one without a name becomes 3, tasks.
    out->type = out->name.empty() ? 3 : 0;
  }
  // The shell fills the frequent and recent categories itself, so items given for them are not
  // read. The other two types fail without items.
  if (out->type == 1 || out->type == 2) return true;
  return dict.Get(kItemsKey, &out->items);
}

bool Converter<api::UserTask>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, api::UserTask* out) {
  Dictionary dict;
  if (!ConvertFromScript(isolate, value, &dict) || !ReadTaskFields(dict, out)) return false;
  // User tasks take this text from "arguments", where task items use "args"; in both it is
  // optional.
  dict.Get(kArgumentsKey, &out->arguments);
  return true;
}

}  // namespace binding
