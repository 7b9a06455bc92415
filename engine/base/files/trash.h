#pragma once

// Moving files and folders to the desktop's trash, as the freedesktop.org Trash specification (1.0) lays it
// out, so that file managers list them and can put them back:
//
//   $XDG_DATA_HOME/Trash (~/.local/share/Trash)   for items on the same file system as that folder
//   $topdir/.Trash/$uid                            else, on the item's mount, when $topdir/.Trash is a real
//                                                  directory (not a link) with the sticky bit
//   $topdir/.Trash-$uid                            else, made with mode 0700 when missing
//
// Each trash holds files/ (the items, renamed into it: a folder moves whole) and info/ (one
// <name>.trashinfo per item with its percent-encoded original Path and its DeletionDate). The info file is
// made with O_EXCL before the rename, which also makes the name unique among concurrent trashers; a taken
// name becomes "<stem>.2<ext>", "<stem>.3<ext>", ... Nothing is ever copied: an item that cannot be renamed
// into a trash on its own file system stays where it is, with an error.
//
//   std::string error;
//   if (!base::MoveToTrash(base::FilePath("/home/me/old.txt"), &error)) LOG(ERROR) << error;
//
// Blocks on the file system: call it on the worker pool.

#include <string>

#include "engine/base/files/file_path.h"

namespace base {

// False with the reason in `error` (a text of docs/api.md) when the item stays where it is.
bool MoveToTrash(const FilePath& path, std::string* error);

}  // namespace base
