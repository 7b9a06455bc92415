#pragma once

// The window's localStorage and sessionStorage: each read of the member asks the frame's storage access client
// (storage_access_client.h) and throws a SecurityError when the frame may not use that storage; otherwise it
// gives the context's one storage object of that kind, whose length, key, getItem, setItem, removeItem and clear
// work on the frame's area for its document's origin (storage_area.h).

#include <v8.h>

namespace web {

void InstallWindowStorageMembers(v8::Local<v8::Context> context);

}  // namespace web
