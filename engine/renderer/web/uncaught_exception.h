#pragma once

// What a frame context's script threw and nothing caught (a timer's, a frame callback's, a microtask's, one
// given to `reportError`): the window hears an `error` event (an ErrorEvent where the global has one) with the
// message, the error, the script's URL, line and column; unless a listener cancels it, the frame's client
// gets it as an error console message ("Uncaught ..."). The window's `reportError` is installed here too.

#include <v8.h>

namespace web {

void ReportUncaughtException(v8::Local<v8::Context> context, v8::Local<v8::Value> exception,
                             v8::Local<v8::Message> message);
void InstallReportError(v8::Local<v8::Context> context);

}  // namespace web
