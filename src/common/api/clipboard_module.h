#pragma once

// The clipboard module, which every process type may load: reads and writes of the session's clipboard
// (ui::Clipboard), each call synchronous and on the calling thread, each write one clipboard update.
//
//   const { clipboard } = require('kestrane');
//   clipboard.writeText('hello');                      // the standard buffer
//   clipboard.writeText('hello', 'selection');         // the selection buffer: exactly "selection"
//   clipboard.write({ text: 'https://example.com/', bookmark: 'Example', html: '<b>hi</b>' });   // one update
//   clipboard.readImage();                             // waits for the clipboard's answer, running tasks meanwhile
//
// The names, keys and texts are listed in docs/api.md.

#include <v8.h>

#include <cstdint>
#include <string>

#include "engine/ui/clipboard/clipboard.h"

namespace binding {
class CallArguments;
}

namespace api {

inline constexpr char kClipboardModuleName[] = "kestrane_clipboard";
// The image read in the main process before its application is ready.
inline constexpr char kClipboardImageBeforeReadyMessage[] =
    "Cannot read an image from the clipboard: the application is not ready yet";

void InitializeClipboardModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                               v8::Local<v8::Context> context, void* priv);

namespace clipboard {

// The optional trailing buffer argument: the next argument when it is a string (taken then), "selection"
// naming the selection buffer and any other text the standard one; without a string, the standard buffer and
// nothing taken. Never throws.
ui::ClipboardBuffer BufferFromArguments(binding::CallArguments* args);

// The part of `markup` from `start` that is (end - start) units long in unsigned 32-bit arithmetic, cut at
// the end of the markup: an end before the start gives everything from the start, a start past the end "".
std::u16string HtmlFragment(const std::u16string& markup, uint32_t start, uint32_t end);

}  // namespace clipboard
}  // namespace api
