#pragma once

// The window's file-system-access pickers and the handles they give, each call answered by the main process
// before it returns (frame_client.h):
//   showOpenFilePicker({multiple, id})    [FileSystemFileHandle]
//   showSaveFilePicker({id})              FileSystemFileHandle
//   showDirectoryPicker({id})             FileSystemDirectoryHandle
//   handle.name, handle.kind ("file", "directory")
//   handle.queryPermission({mode}), handle.requestPermission({mode})   "granted", "denied" or "prompt"; mode
//                                                                       "read" (the default) or "readwrite"
//   directory.getFileHandle(name), directory.getDirectoryHandle(name)   of an entry that exists
// A cancelled or refused picker rejects with AbortError; a lookup with NotFoundError, TypeMismatchError
// (the entry is of the other kind), TypeError (not a name) or NotAllowedError (the folder is not readable).

#include <v8.h>

namespace web {

void InstallWindowFileSystemMembers(v8::Local<v8::Context> context);

}  // namespace web
