/*
 * Starts child processes with posix_spawn and can capture their output. LaunchProcess() works out
 * the program path, queues the signal settings and the descriptor and directory actions that apply
 * before the program runs, and last builds the argument and environment arrays. A failing step
 * clears ok, which skips the later ones but still reaches the cleanup of the spawn objects.
 * GetAppOutput() builds on it, with a pipe as the child's standard output.
 */
#include "engine/base/process/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"

extern char** environ;

namespace base {
namespace {

// Owns the descriptors duplicated for the remapping until the child has its copies.
class ScopedDescriptors {
 public:
  ScopedDescriptors() = default;
  ScopedDescriptors(const ScopedDescriptors&) = delete;
  ScopedDescriptors& operator=(const ScopedDescriptors&) = delete;
  ~ScopedDescriptors() {
    for (int fd : fds_) close(fd);
  }
  void Add(int fd) { fds_.push_back(fd); }

 private:
  std::vector<int> fds_;
};

// Merges by name in a map, so the result is sorted and holds each name once.
std::vector<std::string> BuildEnvironment(const LaunchOptions& options) {
  std::map<std::string, std::string> variables;
  if (!options.clear_environment) {
    for (char** entry = environ; entry && *entry; ++entry) {
      const std::string_view text(*entry);
      const size_t separator = text.find('=');
      if (separator == std::string_view::npos) continue;
      // emplace() keeps the first entry of a repeated name, the one getenv() would find.
      variables.emplace(std::string(text.substr(0, separator)), std::string(text.substr(separator + 1)));
    }
  }
  for (const auto& [name, value] : options.environment) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> result;
  result.reserve(variables.size());
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

// The pointers borrow the strings' buffers, so the vector must stay alive and unchanged until the
// spawn call returns. The closing null ends the array, as argv and envp require.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Process LaunchProcess(const std::vector<std::string>& argv, const LaunchOptions& options) {
  if (argv.empty() || argv[0].empty()) return Process();

  std::string program = argv[0];
  const bool search_path = program.find('/') == std::string::npos;
  // The child changes directory before it runs the program, so a relative path such as bin/tool is
  // made absolute first. A bare name such as tool is left to the PATH search.
  if (!search_path && program[0] != '/' && !options.current_directory.empty()) {
    FilePath current;
    if (!GetCurrentDirectory(&current)) return Process();
    program = current.Append(program).value();
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);

  // The child starts with no blocked signals and default handlers: a runtime that ignores SIGPIPE must not
  // hand that on to programs that expect to die of it.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  sigdelset(&signals, SIGKILL);
  sigdelset(&signals, SIGSTOP);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // Remapping in place could overwrite a source before it is read ({5 -> 3, 3 -> 4}), so every source is
  // first duplicated above every target; the duplicates are close-on-exec and vanish in the child.
  ScopedDescriptors staged;
  std::set<int> targets;
  int highest_target = 2;
  for (const auto& [source, target] : options.fds_to_remap) {
    targets.insert(target);
    highest_target = std::max(highest_target, target);
  }
  bool ok = targets.size() == options.fds_to_remap.size();  // two sources for one target make no sense
  for (const auto& [source, target] : options.fds_to_remap) {
    if (!ok) break;
    // This takes the lowest free descriptor above the targets. Copy and target therefore always
    // differ, and dup2() gives the target no close-on-exec flag.
    const int copy = fcntl(source, F_DUPFD_CLOEXEC, highest_target + 1);
    if (copy < 0) {
      ok = false;
      break;
    }
    staged.Add(copy);
    ok = posix_spawn_file_actions_adddup2(&actions, copy, target) == 0;
  }
  // Closes the gaps between targets: with targets 3 and 6, this closes 4 and 5, and the next step
  // closes everything from 7 up, the duplicates included. Both must follow the dup2 actions, which
  // still need the duplicates.
  for (int fd = 3; ok && fd <= highest_target; ++fd) {
    if (!targets.count(fd)) ok = posix_spawn_file_actions_addclose(&actions, fd) == 0;
  }
  if (ok) ok = posix_spawn_file_actions_addclosefrom_np(&actions, highest_target + 1) == 0;
  if (ok && !options.current_directory.empty()) {
    ok = posix_spawn_file_actions_addchdir_np(&actions, options.current_directory.value().c_str()) == 0;
  }

  pid_t pid = 0;
  if (ok) {
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = BuildEnvironment(options);
    std::vector<char*> argument_pointers = PointersTo(arguments);
    std::vector<char*> environment_pointers = PointersTo(environment);
    const int error = search_path ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argument_pointers.data(),
                                                 environment_pointers.data())
                                  : posix_spawn(&pid, program.c_str(), &actions, &attributes, argument_pointers.data(),
                                                environment_pointers.data());
    if (error != 0) {
      // The spawn functions return their error code instead of setting errno, so it is copied
      // there for the log.
      errno = error;
      PLOG(ERROR) << "could not start " << argv[0];
      ok = false;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (!ok) return Process();

  Process process(pid);
  if (options.wait) process.WaitForExit(nullptr);
  return process;
}

Process LaunchProcess(const CommandLine& command_line, const LaunchOptions& options) {
  return LaunchProcess(command_line.argv(), options);
}

bool GetAppOutput(const std::vector<std::string>& argv, std::string* output) {
  output->clear();
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  LaunchOptions options;
  options.fds_to_remap.emplace_back(pipe_fds[1], STDOUT_FILENO);
  Process process = LaunchProcess(argv, options);
  // The parent's write end must be closed before reading: read() reports the end only when no
  // process holds one, so the loop would never finish.
  close(pipe_fds[1]);
  if (!process.IsValid()) {
    close(pipe_fds[0]);
    return false;
  }

  char buffer[4096];
  // Reading comes before waiting, since a child that fills the pipe blocks until it is drained and
  // could not exit. For that reason options.wait stays false here.
  while (true) {
    const ssize_t got = read(pipe_fds[0], buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output->append(buffer, static_cast<size_t>(got));
  }
  close(pipe_fds[0]);
  int exit_code = -1;
  return process.WaitForExit(&exit_code) && exit_code == 0;
}

bool GetAppOutput(const CommandLine& command_line, std::string* output) {
  return GetAppOutput(command_line.argv(), output);
}

}  // namespace base
