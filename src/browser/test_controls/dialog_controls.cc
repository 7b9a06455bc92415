/*
 * Scripts use these functions to prepare answers for the simulated system's dialogs and to read
 * back what was shown. Answers go into win::FileDialogQueue or win::TaskDialogTestControls, and
 * the records come out of the same two places, so nothing is stored here. An answer has to be
 * queued before the dialog it is meant for opens, while the lists can be read at any later time.
 * The records are copied into fresh script objects, so a list is a snapshot that does not follow
 * later changes. AddDialogControls binds the functions to their script names.
 */
#include "src/browser/test_controls/dialog_controls.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/win/file_dialog_queue.h"
#include "engine/win/task_dialog.h"
#include "src/binding/dictionary.h"

namespace test_controls {

namespace {

// The kind of script value selects the answer. Null or undefined leaves paths unset, which is a
// cancel; an object that is not an array describes a failing step; anything else is converted to a
// list of path strings.
void QueueFileDialogAnswer(v8::Isolate* isolate, v8::Local<v8::Value> answer) {
  win::FileDialogAnswer queued;
  // An array is an object to V8 too, so without the IsArray test a list of paths would be read as
  // a failure description.
  if (!answer->IsNullOrUndefined() && !answer->IsArray() && answer->IsObject()) {
    binding::Dictionary failure(isolate, answer.As<v8::Object>());
    failure.Get("failAt", &queued.failing_step);
    // The number starts from the answer's own failure code, so that code is what gets cast back if
    // Get writes nothing.
    double code = queued.failure;
    failure.Get("code", &code);
    // Failing HRESULTs written as positive numbers exceed the signed 32-bit range, so the double
    // goes through int64_t first. For example 0x80004005 arrives as 2147500037 and narrows to
    // -2147467259, the same 32 bits.
    queued.failure = static_cast<win::HRESULT>(static_cast<int64_t>(code));
    // An engaged but empty list keeps a failure distinct from a cancel, which has no list at all.
    queued.paths.emplace();
  } else if (!answer->IsNullOrUndefined()) {
    std::vector<std::string> texts;
    binding::ConvertFromScript(isolate, answer, &texts);
    queued.paths.emplace();
    for (const std::string& text : texts) queued.paths->emplace_back(text);
  }
  win::FileDialogQueue::Get()->PushAnswer(std::move(queued));
}

// Builds one object per recorded dialog. The thread this runs on is taken as the main thread, so
// mainThread is true for a call made on the thread that is now asking.
v8::Local<v8::Value> FileDialogsShown(v8::Isolate* isolate) {
  const std::thread::id main_thread = std::this_thread::get_id();
  std::vector<v8::Local<v8::Value>> list;
  for (const win::FileDialogRecord& shown : win::FileDialogQueue::Get()->shown()) {
    binding::Dictionary record = binding::Dictionary::CreateEmpty(isolate);
    record.Set("save", shown.save);
    // Script numbers are doubles, which hold integers exactly up to 2^53, so 32-bit flag sets keep
    // their bits.
    record.Set("options", static_cast<double>(shown.options));
    record.Set("fileName", shown.file_name);
    record.Set("title", shown.title);
    record.Set("okLabel", shown.ok_label);
    std::vector<v8::Local<v8::Value>> types;
    for (const win::FileDialogType& type : shown.types) {
      binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
      entry.Set("name", type.name);
      entry.Set("pattern", type.pattern);
      types.push_back(entry.GetHandle());
    }
    record.Set("types", types);
    record.Set("typeIndex", static_cast<double>(shown.type_index));
    record.Set("defaultExtension", shown.default_extension);
    record.Set("folder", shown.folder.value());
    // Script learns whether the dialog had an owner, not which window it was.
    record.Set("owned", shown.owner != nullptr);
    std::vector<v8::Local<v8::Value>> calls;
    for (const win::FileDialogCall& call : shown.calls) {
      binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
      entry.Set("name", call.name);
      entry.Set("mainThread", call.thread == main_thread);
      calls.push_back(entry.GetHandle());
    }
    record.Set("calls", calls);
    list.push_back(record.GetHandle());
  }
  return binding::ConvertToScript(isolate, list);
}

void ResetFileDialogs() { win::FileDialogQueue::Get()->Reset(); }

// The answer is braced in the order button, then checkbox state; swapping the two would still have
// to match the struct's field order.
void QueueMessageBoxAnswer(int32_t button, bool checked) {
  win::TaskDialogTestControls::QueueAnswer({button, checked});
}

// Lists closed boxes as well as open ones; the open field tells them apart, and the handle is what
// pressMessageBoxButton takes.
v8::Local<v8::Value> MessageBoxes(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> list;
  for (const win::TaskDialogRecord& box : win::TaskDialogTestControls::Dialogs()) {
    const win::TaskDialogConfig& config = box.config;
    binding::Dictionary record = binding::Dictionary::CreateEmpty(isolate);
    // The handle travels as a double and is cast back to int64_t in PressMessageBoxButton, so the
    // round trip is exact for handles up to 2^53.
    record.Set("handle", static_cast<double>(box.handle));
    record.Set("open", box.open);
    record.Set("kind", config.kind);
    record.Set("title", config.title);
    record.Set("message", config.message);
    record.Set("detail", config.detail);
    record.Set("buttons", config.buttons);
    record.Set("defaultButton", config.default_button);
    record.Set("commandLinks", config.command_links);
    record.Set("checkboxLabel", config.checkbox_label);
    record.Set("checkboxChecked", config.checkbox_checked);
    record.Set("iconWidth", config.icon_width);
    record.Set("owned", config.owner != nullptr);
    // A box without a pressed button gets an explicit null, so the property exists on each record
    // and a button numbered 0 cannot be mistaken for none.
    if (box.result.button) {
      record.Set("pressedButton", *box.result.button);
    } else {
      record.Set("pressedButton", v8::Null(isolate).As<v8::Value>());
    }
    record.Set("checked", box.result.checkbox_checked);
    list.push_back(record.GetHandle());
  }
  return binding::ConvertToScript(isolate, list);
}

// The handle should be one that messageBoxes reported. The result comes straight from the task
// dialog controls, so a false means that no press took place.
bool PressMessageBoxButton(double handle, int32_t button, bool checked) {
  return win::TaskDialogTestControls::PressButton(static_cast<int64_t>(handle), button, checked);
}

v8::Local<v8::Value> ErrorBoxes(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> list;
  for (const win::ErrorBoxRecord& box : win::TaskDialogTestControls::ErrorBoxes()) {
    binding::Dictionary record = binding::Dictionary::CreateEmpty(isolate);
    record.Set("heading", box.heading);
    record.Set("content", box.content);
    list.push_back(record.GetHandle());
  }
  return binding::ConvertToScript(isolate, list);
}

void ResetMessageBoxes() { win::TaskDialogTestControls::Reset(); }

}  // namespace

void AddDialogControls(binding::ModuleExports& members) {
  members.SetMethod("queueFileDialogAnswer", &QueueFileDialogAnswer)
      .SetMethod("fileDialogsShown", &FileDialogsShown)
      .SetMethod("resetFileDialogs", &ResetFileDialogs)
      .SetMethod("queueMessageBoxAnswer", &QueueMessageBoxAnswer)
      .SetMethod("messageBoxes", &MessageBoxes)
      .SetMethod("pressMessageBoxButton", &PressMessageBoxButton)
      .SetMethod("errorBoxes", &ErrorBoxes)
      .SetMethod("resetMessageBoxes", &ResetMessageBoxes);
}

}  // namespace test_controls
