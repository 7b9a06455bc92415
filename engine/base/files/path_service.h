#pragma once

// Well-known paths by integer key (see base_paths.h for the keys this library answers).
//
// Get() asks, in this order: an override set for the key; the cached answer of an earlier Get(); every
// registered provider, the most recently registered first, whatever key range it was registered for (a
// provider registered for [11000, 11005) may also answer 1001); the base provider last. The first provider
// that answers wins, and its answer is cached. A failed lookup is not cached: a directory that cannot be
// created now may be creatable later. DIR_CURRENT is never cached.
//
// Every override drops all cached answers, since providers build paths from other keys' answers.
//
// Providers run without the service's lock held, so they may call Get() for other keys; they may run on any
// thread that calls Get().

#include "engine/base/files/file_path.h"

namespace base {

class PathService {
 public:
  // Returns true and sets `*result` when it knows the path for `key`.
  using ProviderFunc = bool (*)(int key, FilePath* result);

  PathService() = delete;

  static bool Get(int key, FilePath* path);

  // Makes `key` answer `path` from now on. A relative path is made absolute against the current directory.
  // Creates nothing; false for an empty path.
  static bool Override(int key, const FilePath& path);
  // Like Override, but when `create` the directory (and its parents) is created if missing, and when
  // `is_absolute` is false the path is resolved (symbolic links included) after creation. False when the
  // directory cannot be created.
  static bool OverrideAndCreateIfNeeded(int key, const FilePath& path, bool is_absolute, bool create);
  // Drops the override of `key`; false when it had none.
  static bool RemoveOverrideForTesting(int key);

  // `key_start` and `key_end` (exclusive) document the keys the provider owns; lookups do not use them.
  static void RegisterProvider(ProviderFunc provider, int key_start, int key_end);

  // Forgets every override, cached answer and registered provider (the base provider stays).
  static void ResetForTesting();
};

}  // namespace base
