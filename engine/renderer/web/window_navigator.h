#pragma once

// The window's `navigator` (the one of window_exclusive_access_members.h): `userAgent` and `language`/`languages` as
// the frame client answers them (the browser client's user agent and accepted languages for the page), `onLine`. What a
// page asks beyond these members is unknown to it, as an unknown member is to a browser.

#include <v8.h>

namespace web {

void InstallWindowNavigator(v8::Local<v8::Context> context);

}  // namespace web
