#pragma once

// The keys that the base library's own path provider answers, with what each names on Linux. Every key can
// be overridden (PathService::Override), which is how tests move them into temporary directories.
//
// Keys that others answer, which new keys here must not take: 1001 and 1008 (the embedder's user-data
// directories), 11000-11004 (the runtime's provider).

#include "engine/base/files/file_path.h"

namespace base {

enum BasePathKey {
  // Never answered: the key of "no well-known path".
  PATH_START = 0,

  // The running executable: /proc/self/exe resolved.
  FILE_EXE = 1,
  // The directory holding FILE_EXE.
  DIR_EXE = 2,
  // The current working directory, read anew on every lookup.
  DIR_CURRENT = 3,
  // Read-only resources shipped with the program (resource packs); on Linux they sit beside the executable,
  // so this is DIR_EXE.
  DIR_ASSETS = 4,
  // $TMPDIR when set and not empty, else /tmp.
  DIR_TEMP = 5,
  // $HOME when set and not empty, else the home directory of the user in the password database.
  DIR_HOME = 6,

  // The user's folders, each found as DIR_DEFAULT_DOWNLOADS is: XDG_DESKTOP_DIR (else ~/Desktop),
  // XDG_DOCUMENTS_DIR (~/Documents), XDG_MUSIC_DIR (~/Music), XDG_PICTURES_DIR (~/Pictures), XDG_VIDEOS_DIR
  // (~/Videos).
  DIR_USER_DESKTOP = 8,

  // Per-user application data: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. Applications
  // add their own sub-directory.
  DIR_APP_DATA = 111,
  // Per-user data that may be thrown away: $XDG_CACHE_HOME when absolute, else ~/.cache.
  DIR_CACHE = 112,
  // Per-user state that outlives a run but is no configuration: $XDG_STATE_HOME when absolute, else
  // ~/.local/state.
  DIR_USER_STATE = 113,

  // Where logs go when nothing else is said: $XDG_STATE_HOME when absolute, else ~/.local/state (the XDG
  // place for logs and history).
  DIR_LOGS = 1000,
  DIR_USER_DOCUMENTS = 1009,
  DIR_USER_MUSIC = 1010,
  DIR_USER_PICTURES = 1011,
  DIR_USER_VIDEOS = 1012,
  // The user's downloads folder: XDG_DOWNLOAD_DIR from ~/.config/user-dirs.dirs (or the environment), else
  // ~/Downloads.
  DIR_DEFAULT_DOWNLOADS = 1014,

  // The program that child processes (renderers, utilities, the relauncher) run: the running executable.
  FILE_CHILD_PROCESS_EXE = 4000,
};

// The base provider, consulted by PathService after every registered provider. Directories are reported
// whether or not they exist; none is created.
bool BasePathProvider(int key, FilePath* result);

}  // namespace base
