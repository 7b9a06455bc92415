#pragma once

// The members through which a document asks for permissions and learns of them; the main process answers
// each before the call returns (frame_client.h), the promises are settled when it does:
//   Notification.requestPermission()             "granted" or "denied"
//   Notification.permission                      the same, as the document has it now
//   navigator.permissions.query({name})          {name, state}: "granted" or "denied"; a TypeError for a name
//                                                that names no permission
//   navigator.mediaDevices.enumerateDevices()    [{kind, deviceId, label, groupId}]
// They hang on the navigator of window_exclusive_access_members.h, which must be installed first.

#include <v8.h>

namespace web {

void InstallWindowPermissionMembers(v8::Local<v8::Context> context);

}  // namespace web
