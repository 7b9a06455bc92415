/*
 * Gives scripts access to the clipboard's test hooks by converting between script objects and maps
 * from format to bytes. Reading copies each format into a new Buffer; seeding first gathers the
 * whole map and then hands it over in one call. No state is held here: it all lies behind
 * ui::ClipboardTestControls.
 */
#include "src/browser/test_controls/clipboard_controls.h"

#include <node_buffer.h>

#include <map>
#include <string>

#include "engine/ui/clipboard/clipboard_test_controls.h"
#include "src/binding/dictionary.h"

namespace test_controls {
namespace {

ui::ClipboardBuffer BufferNamed(const std::string& name) {
  // Any name other than "selection" means the copy and paste buffer, so a misspelt name raises no
  // error.
  return name == "selection" ? ui::ClipboardBuffer::kSelection : ui::ClipboardBuffer::kCopyPaste;
}

// {format: Buffer of its bytes}.
v8::Local<v8::Value> ReadBack(v8::Isolate* isolate, std::string buffer) {
  binding::Dictionary contents = binding::Dictionary::CreateEmpty(isolate);
  for (const auto& [format, bytes] : ui::ClipboardTestControls::ReadBack(BufferNamed(buffer))) {
    v8::Local<v8::Object> copy;
    // A format whose Buffer cannot be created is left out of the result.
    if (node::Buffer::Copy(isolate, bytes.data(), bytes.size()).ToLocal(&copy)) contents.Set(format, copy);
  }
  return contents.GetHandle();
}

int CommitCount() { return ui::ClipboardTestControls::CommitCount(); }

// `formats` maps each format to a string (its UTF-8 bytes) or a Buffer.
bool Seed(v8::Isolate* isolate, std::string buffer, v8::Local<v8::Object> formats) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> names;
  if (!formats->GetOwnPropertyNames(context).ToLocal(&names)) return false;
  std::map<std::string, std::string> contents;
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> value;
    // A getter on the script's object may throw here. Returning before the Seed call below means a
    // failed conversion changes nothing on the clipboard.
    if (!names->Get(context, i).ToLocal(&name) || !formats->Get(context, name).ToLocal(&value)) return false;
    std::string format;
    if (!binding::Converter<std::string>::FromScript(isolate, name, &format)) return false;
    // Buffers are tested first so that their bytes pass unchanged, zero bytes included; the
    // explicit length matters for that.
    if (node::Buffer::HasInstance(value)) {
      contents[format] = std::string(node::Buffer::Data(value), node::Buffer::Length(value));
    } else if (!binding::Converter<std::string>::FromScript(isolate, value, &contents[format])) {
      return false;
    }
  }
  ui::ClipboardTestControls::Seed(BufferNamed(buffer), contents);
  return true;
}

void HoldImageAnswers(bool hold) { ui::ClipboardTestControls::HoldImageAnswers(hold); }

}  // namespace

void AddClipboardControls(binding::ModuleExports& members) {
  members.SetMethod("readClipboardBack", &ReadBack)
      .SetMethod("clipboardCommitCount", &CommitCount)
      .SetMethod("seedClipboard", &Seed)
      .SetMethod("holdClipboardImageAnswers", &HoldImageAnswers);
}

}  // namespace test_controls
