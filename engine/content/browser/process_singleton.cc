/*
 * Keeps one running instance per user data directory. The process that gets the flock on the lock
 * file is the holder: it listens on a Unix socket and writes the socket's path into that file. A
 * later process finds the lock taken, reads the path, connects and sends its command line, working
 * directory and extra data as one length-prefixed message. The holder answers with one byte after
 * its callback has judged the message, but only once StartWatching has been called; until then
 * connections wait in the listen backlog. Cleanup gives up socket and lock together.
 */
#include "engine/content/browser/process_singleton.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/fd_watcher.h"

namespace content {

namespace {

// How long a second instance waits for the holder to name its socket (it takes the lock first) and then for
// its answer (the holder answers once its main loop runs).
constexpr int kNameAttempts = 100;
// The first attempt does not wait, so 100 attempts make 99 pauses of 50 ms, just under five
// seconds.
constexpr auto kNameAttemptPause = std::chrono::milliseconds(50);
constexpr int kAnswerTimeoutMilliseconds = 30000;

// Sizes go out in native byte order, which works because both ends of a Unix socket are on one
// machine.
void AppendSize(std::string* out, uint32_t size) { out->append(reinterpret_cast<const char*>(&size), sizeof size); }

void AppendField(std::string* out, std::string_view field) {
  AppendSize(out, static_cast<uint32_t>(field.size()));
  out->append(field);
}

// Takes nothing from the input when it fails, so the holder can also use it to ask whether the
// size prefix has arrived.
bool ReadSize(std::string_view* in, uint32_t* size) {
  if (in->size() < sizeof *size) return false;
  std::memcpy(size, in->data(), sizeof *size);
  in->remove_prefix(sizeof *size);
  return true;
}

// The field is a view into the input, so it lasts only as long as those bytes. A size beyond what
// is left fails: a field that claims 10 bytes with 4 remaining is refused.
bool ReadField(std::string_view* in, std::string_view* field) {
  uint32_t size = 0;
  if (!ReadSize(in, &size) || size > in->size()) return false;
  *field = in->substr(0, size);
  in->remove_prefix(size);
  return true;
}

// Strictly less, to leave room for the terminating zero: with Linux's 108-byte sun_path the
// longest path is 107 bytes.
bool FitsSocketAddress(const base::FilePath& path) { return path.value().size() < sizeof(sockaddr_un{}.sun_path); }

// Call it only for a path that passed FitsSocketAddress, since the copy has no bound of its own.
// The zeroed struct supplies the terminator.
sockaddr_un SocketAddress(const base::FilePath& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.value().data(), path.value().size());
  return address;
}

// Whether the peer of a connected Unix socket runs as this process's user.
bool PeerIsSameUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == geteuid();
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
    // the process. A short send just goes round the loop again.
    ssize_t written = base::RetryOnInterrupt([&] { return send(fd, data.data(), data.size(), MSG_NOSIGNAL); });
    if (written <= 0) return false;
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

// One accepted client and the bytes it has sent so far. The watch is declared after the
// descriptor, so it is destroyed before the descriptor closes.
struct ProcessSingleton::Connection {
  base::ScopedFD fd;
  std::string received;
  std::unique_ptr<base::FdWatcher> watch;
};

ProcessSingleton::ProcessSingleton(const std::string& program_name, const base::FilePath& user_data_dir,
                                   std::span<const uint8_t> additional_data, bool is_sandboxed,
                                   NotificationCallback callback)
    : program_name_(program_name),
      user_data_dir_(user_data_dir),
      additional_data_(additional_data.begin(), additional_data.end()),
      is_sandboxed_(is_sandboxed),
      callback_(std::move(callback)) {}

ProcessSingleton::~ProcessSingleton() { Cleanup(); }

ProcessSingleton::NotifyResult ProcessSingleton::NotifyOtherProcessOrCreate() {
  if (lock_fd_.is_valid()) return PROCESS_NONE;
  base::FilePath lock_path = user_data_dir_.Append(kLockFileName);
  // No O_TRUNC: the file may hold the running holder's socket path, which this process is about to
  // need. O_CLOEXEC matters because a flock belongs to the open file, so a program started by the
  // holder would otherwise keep the lock after the holder is gone.
  base::ScopedFD lock(base::RetryOnInterrupt(
      [&] { return open(lock_path.value().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); }));
  if (!lock.is_valid()) {
    PLOG(ERROR) << "cannot open the single-instance lock " << lock_path.value();
    return LOCK_ERROR;
  }
  if (base::RetryOnInterrupt([&] { return flock(lock.get(), LOCK_EX | LOCK_NB); }) != 0) {
    if (errno != EWOULDBLOCK) {
      PLOG(ERROR) << "cannot lock " << lock_path.value();
      return LOCK_ERROR;
    }
    return NotifyHolder();
  }
  lock_fd_ = std::move(lock);
  // A lock without a reachable socket would leave later instances waiting for a name, so a failure
  // here gives the lock up again.
  if (!TakeLock()) {
    Cleanup();
    return LOCK_ERROR;
  }
  return PROCESS_NONE;
}

bool ProcessSingleton::TakeLock() {
  socket_path_ = user_data_dir_.Append(kSocketFileName);
  if (!FitsSocketAddress(socket_path_)) {
    // mkdtemp makes the folder 0700: nobody else can reach the socket inside it. The runtime folder first;
    // when it is not there (or not usable), the temporary folder.
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    base::FilePath temp_dir;
    if (!(runtime_dir && *runtime_dir &&
          base::CreateTemporaryDirInDir(base::FilePath(runtime_dir), "singleton-", &socket_folder_)) &&
        !(base::GetTempDir(&temp_dir) && base::CreateTemporaryDirInDir(temp_dir, "singleton-", &socket_folder_))) {
      PLOG(ERROR) << "no private folder for the single-instance socket";
      return false;
    }
    socket_path_ = socket_folder_.Append(kSocketFileName);
    if (!FitsSocketAddress(socket_path_)) {
      LOG(ERROR) << "no socket path short enough for the single-instance lock";
      return false;
    }
  }
  // A socket left by a holder that died: the lock is ours, so is the name.
  unlink(socket_path_.value().c_str());
  listener_fd_.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  sockaddr_un address = SocketAddress(socket_path_);
  if (!listener_fd_.is_valid() ||
      bind(listener_fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_fd_.get(), SOMAXCONN) != 0) {
    PLOG(ERROR) << "cannot listen on " << socket_path_.value();
    return false;
  }
  // Named only once it listens: a second instance that reads the name can connect.
  std::string name = socket_path_.value();
  // Truncated first, or a shorter path would keep the tail of a longer one left by an earlier
  // holder.
  if (ftruncate(lock_fd_.get(), 0) != 0 ||
      pwrite(lock_fd_.get(), name.data(), name.size(), 0) != static_cast<ssize_t>(name.size())) {
    PLOG(ERROR) << "cannot write the single-instance lock";
    return false;
  }
  return true;
}

// Retries only until a connection is made; from then on each path returns, so the message is not
// sent twice.
ProcessSingleton::NotifyResult ProcessSingleton::NotifyHolder() {
  base::FilePath lock_path = user_data_dir_.Append(kLockFileName);
  base::FilePath working_directory;
  base::GetCurrentDirectory(&working_directory);
  std::string payload =
      EncodeMessage(base::CommandLine::ForCurrentProcess()->argv(), working_directory.value(), additional_data_);
  std::string message;
  // The prefix counts the payload alone, not its own four bytes. The limit is checked below on the
  // full size, before anything is sent.
  AppendSize(&message, static_cast<uint32_t>(payload.size()));
  message += payload;
  if (payload.size() > kMaxMessageSize) return LOCK_ERROR;

  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kNameAttemptPause);
    std::string name;
    if (!base::ReadFileToStringWithMaxSize(lock_path, &name, sizeof(sockaddr_un{}.sun_path)) || name.empty()) {
      continue;
    }
    base::FilePath socket_path(name);
    if (!FitsSocketAddress(socket_path)) return LOCK_ERROR;
    base::ScopedFD fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address = SocketAddress(socket_path);
    if (!fd.is_valid()) return LOCK_ERROR;
    if (base::RetryOnInterrupt(
            [&] { return connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address); }) != 0) {
      // The name may be left from a holder that died, so the next attempt reads the file again for
      // the new holder's name.
      continue;
    }
    if (!PeerIsSameUser(fd.get())) {
      LOG(ERROR) << "the single-instance socket " << name << " belongs to another user";
      return LOCK_ERROR;
    }
    if (!WriteAll(fd.get(), message)) return LOCK_ERROR;
    pollfd waiting{fd.get(), POLLIN, 0};
    // A timeout gives 0 and an error -1. A closed connection also counts as ready, and the read
    // below then gets no byte, which is reported as PROFILE_IN_USE.
    if (base::RetryOnInterrupt([&] { return poll(&waiting, 1, kAnswerTimeoutMilliseconds); }) != 1) {
      LOG(ERROR) << "the running instance of " << program_name_ << " did not answer";
      return LOCK_ERROR;
    }
    char answer = 0;
    if (base::RetryOnInterrupt([&] { return read(fd.get(), &answer, 1); }) != 1) return PROFILE_IN_USE;
    return answer == kAcceptedAnswer ? PROCESS_NOTIFIED : PROFILE_IN_USE;
  }
  LOG(ERROR) << "the running instance of " << program_name_ << " cannot be reached";
  return LOCK_ERROR;
}

void ProcessSingleton::StartWatching() {
  if (!listener_fd_.is_valid() || listener_watch_) return;
  listener_watch_ =
      base::FdWatcher::Watch(listener_fd_.get(), base::FdWatcher::Mode::kReadable,
                             base::BindRepeating(&ProcessSingleton::OnListenerReadable, weak_factory_.GetWeakPtr()));
}

void ProcessSingleton::OnListenerReadable() {
  // Takes all waiting connections in one wake-up; the listener does not block, so accept4 fails
  // when none is left.
  while (true) {
    base::ScopedFD fd(base::RetryOnInterrupt(
        [&] { return accept4(listener_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); }));
    if (!fd.is_valid()) return;
    if (!PeerIsSameUser(fd.get())) continue;
    auto connection = std::make_unique<Connection>();
    connection->fd = std::move(fd);
    Connection* raw = connection.get();
    // The raw pointer holds because the connection owns the watch that carries it.
    connection->watch = base::FdWatcher::Watch(
        raw->fd.get(), base::FdWatcher::Mode::kReadable,
        base::BindRepeating(&ProcessSingleton::OnConnectionReadable, weak_factory_.GetWeakPtr(), raw));
    connections_.push_back(std::move(connection));
  }
}

void ProcessSingleton::OnConnectionReadable(Connection* connection) {
  char buffer[64 * 1024];
  while (true) {
    ssize_t got = base::RetryOnInterrupt([&] { return read(connection->fd.get(), buffer, sizeof buffer); });
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // End of stream closes the connection unanswered, even after a whole message: the sender is
    // expected to keep its end open until it has the answer.
    if (got <= 0) return CloseConnection(connection);
    connection->received.append(buffer, static_cast<size_t>(got));
    uint32_t size = 0;
    std::string_view received = connection->received;
    // Checked after each read, so the buffer cannot grow past the limit by more than the prefix
    // and one read. A prefix of 10 followed by 12 bytes is refused, as a connection carries a
    // single message.
    if (ReadSize(&received, &size) && (size > kMaxMessageSize || received.size() > size)) {
      WriteAll(connection->fd.get(), std::string_view(&kRefusedAnswer, 1));
      return CloseConnection(connection);
    }
  }
  std::string_view received = connection->received;
  uint32_t size = 0;
  // Not complete yet: the bytes stay in the connection until the next wake-up.
  if (!ReadSize(&received, &size) || received.size() < size) return;

  base::CommandLine::StringVector argv;
  std::string working_directory;
  std::vector<uint8_t> data;
  bool accepted = false;
  if (DecodeMessage(received, &argv, &working_directory, &data)) {
    // The descriptor is taken out so that it outlives the connection. After CloseConnection both
    // the connection pointer and the received view dangle; the decoded values are copies.
    base::ScopedFD fd = std::move(connection->fd);
    CloseConnection(connection);
    accepted = callback_.Run(argv, base::FilePath(working_directory), data);
    // The callback may have ended the singleton; the answer is owed to the other instance either way.
    WriteAll(fd.get(), std::string_view(accepted ? &kAcceptedAnswer : &kRefusedAnswer, 1));
    return;
  }
  WriteAll(connection->fd.get(), std::string_view(&kRefusedAnswer, 1));
  CloseConnection(connection);
}

// Destroys the connection, so callers must not use the pointer afterwards.
void ProcessSingleton::CloseConnection(Connection* connection) {
  std::erase_if(connections_, [connection](const auto& entry) { return entry.get() == connection; });
}

// Works from a half-finished TakeLock too, since each step checks what exists. The lock goes last:
// released earlier, a new holder could bind the same socket path and have it unlinked by this
// process.
void ProcessSingleton::Cleanup() {
  weak_factory_.InvalidateWeakPtrs();
  connections_.clear();
  listener_watch_.reset();
  if (listener_fd_.is_valid()) {
    listener_fd_.reset();
    unlink(socket_path_.value().c_str());
  }
  if (!socket_folder_.empty()) {
    // rmdir removes only an empty folder, so the socket has to be unlinked before.
    rmdir(socket_folder_.value().c_str());
    socket_folder_ = base::FilePath();
  }
  if (lock_fd_.is_valid()) {
    // Emptied first: a later instance that sees the name of a socket that is gone only waits longer.
    if (ftruncate(lock_fd_.get(), 0) != 0) PLOG(WARNING) << "cannot empty the single-instance lock";
    lock_fd_.reset();
  }
}

// Layout: the argument count, each argument, the directory, then the data, each field behind its
// size. For the arguments "app" and "-x", the directory "/tmp" and no data that is 4 + 7 + 6 + 8 +
// 4 = 29 bytes.
std::string ProcessSingleton::EncodeMessage(const base::CommandLine::StringVector& argv,
                                            const std::string& working_directory,
                                            std::span<const uint8_t> additional_data) {
  std::string payload;
  AppendSize(&payload, static_cast<uint32_t>(argv.size()));
  for (const std::string& argument : argv) AppendField(&payload, argument);
  AppendField(&payload, working_directory);
  AppendField(&payload,
              std::string_view(reinterpret_cast<const char*>(additional_data.data()), additional_data.size()));
  return payload;
}

bool ProcessSingleton::DecodeMessage(std::string_view payload, base::CommandLine::StringVector* argv,
                                     std::string* working_directory, std::vector<uint8_t>* additional_data) {
  uint32_t count = 0;
  // Each argument needs at least its four size bytes, so 8 bytes left allow a count of 2 at most.
  // This bounds the loop before it starts; an empty argument list is refused as well.
  if (!ReadSize(&payload, &count) || count == 0 || count > payload.size() / sizeof(uint32_t)) return false;
  argv->clear();
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view argument;
    if (!ReadField(&payload, &argument)) return false;
    argv->emplace_back(argument);
  }
  std::string_view directory, data;
  // Leftover bytes make the message invalid. On failure argv may already be partly filled, while
  // the other two outputs are untouched.
  if (!ReadField(&payload, &directory) || !ReadField(&payload, &data) || !payload.empty()) return false;
  *working_directory = std::string(directory);
  additional_data->assign(data.begin(), data.end());
  return true;
}

}  // namespace content
