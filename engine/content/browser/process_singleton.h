#pragma once

// One running instance per user-data directory. The first process to ask takes the lock; a later one hands
// its command line, working directory and a block of extra bytes to the holder and learns whether the holder
// took them.
//
//   content::ProcessSingleton singleton("app", user_data_dir, extra, /*is_sandboxed=*/true,
//                                       base::BindRepeating(&OnOtherInstance));
//   if (singleton.NotifyOtherProcessOrCreate() != content::ProcessSingleton::PROCESS_NONE) return;
//   singleton.StartWatching();                     // the holder now answers other instances
//
// The lock is a file in the user-data directory (kLockFileName) held with flock(): the kernel drops it when
// the holder ends, however it ends, so a lock is never stale. Beside it the holder listens on a Unix stream
// socket (kSocketFileName; when that path is too long for a socket address, in a private folder under
// $XDG_RUNTIME_DIR or the temporary folder) and writes the socket's path into the lock file. A second
// instance reads the path from there, checks that the listener runs as its own user, sends its message and
// waits for the one-byte answer. The holder accepts only peers of its own user (SO_PEERCRED), reads at most
// kMaxMessageSize bytes, and answers "no" to a message it cannot read.
//
// Message: a native-endian uint32 payload size, then the payload: uint32 argument count, each argument as
// uint32 size + bytes, the working directory and the extra bytes likewise. Answer: kAcceptedAnswer or
// kRefusedAnswer.
//
// Main thread only (the holder's socket is watched on the thread that called StartWatching). The
// notification callback may destroy the singleton.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/process/command_line.h"

namespace base {
class FdWatcher;
}

namespace content {

class ProcessSingleton {
 public:
  enum NotifyResult {
    // No other instance: this one holds the lock now.
    PROCESS_NONE,
    // The holder took the message.
    PROCESS_NOTIFIED,
    // The holder answered that it does not take it (shutting down, or the message did not read).
    PROFILE_IN_USE,
    // Neither: the lock could not be taken nor the holder reached.
    LOCK_ERROR,
  };

  // (the other instance's arguments, program first; its working directory; its extra bytes) → whether the
  // holder takes them.
  using NotificationCallback =
      base::RepeatingCallback<bool(const base::CommandLine::StringVector& argv, const base::FilePath& working_directory,
                                   std::span<const uint8_t> additional_data)>;

  static constexpr char kLockFileName[] = "SingletonLock";
  static constexpr char kSocketFileName[] = "SingletonSocket";
  static constexpr uint32_t kMaxMessageSize = 4u << 20;
  static constexpr char kAcceptedAnswer = 'Y';
  static constexpr char kRefusedAnswer = 'N';

  ProcessSingleton(const std::string& program_name, const base::FilePath& user_data_dir,
                   std::span<const uint8_t> additional_data, bool is_sandboxed, NotificationCallback callback);
  ProcessSingleton(const ProcessSingleton&) = delete;
  ProcessSingleton& operator=(const ProcessSingleton&) = delete;
  ~ProcessSingleton();

  // Takes the lock, or hands this process's command line, working directory and extra bytes to the holder.
  // May block while the holder answers.
  NotifyResult NotifyOtherProcessOrCreate();
  // The holder starts answering other instances; those that asked before wait until then.
  void StartWatching();
  // Gives the lock up: the socket goes, and the next instance may take the lock.
  void Cleanup();

  // Whether this process's renderers run sandboxed (instances that differ in it still share the lock).
  bool is_sandboxed() const { return is_sandboxed_; }

  // The payload a second instance sends, and its reading; false for a malformed payload.
  static std::string EncodeMessage(const base::CommandLine::StringVector& argv, const std::string& working_directory,
                                   std::span<const uint8_t> additional_data);
  static bool DecodeMessage(std::string_view payload, base::CommandLine::StringVector* argv,
                            std::string* working_directory, std::vector<uint8_t>* additional_data);

 private:
  struct Connection;

  bool TakeLock();
  NotifyResult NotifyHolder();
  void OnListenerReadable();
  void OnConnectionReadable(Connection* connection);
  void CloseConnection(Connection* connection);

  const std::string program_name_;
  const base::FilePath user_data_dir_;
  const std::vector<uint8_t> additional_data_;
  const bool is_sandboxed_;
  const NotificationCallback callback_;

  base::ScopedFD lock_fd_;
  base::ScopedFD listener_fd_;
  base::FilePath socket_path_;
  // The private folder of the socket when its path beside the lock was too long; empty otherwise.
  base::FilePath socket_folder_;
  std::unique_ptr<base::FdWatcher> listener_watch_;
  std::vector<std::unique_ptr<Connection>> connections_;
  base::WeakPtrFactory<ProcessSingleton> weak_factory_{this};
};

}  // namespace content
