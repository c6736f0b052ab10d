// process.cpp — posix_spawn of /bin/sh, /proc/self/exe and rlimits.
#include "platform/os/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/os/system_calls.h"

// Runs shell commands as child processes and reads or sets a few facts of this process.
// run_command spawns the shell, optionally drains its standard output through a pipe and then
// waits for it; start_command takes the same path with a command that the shell puts in the
// background, so it waits only for that shell.
extern char** environ;

namespace telun::os {

CommandResult run_command(std::string_view command, bool capture_output) {
  CommandResult result;
  const std::string cmd(command);
  int pipe_fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture_output) {
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  }
  const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
  // The command gets the default SIGPIPE back (this process ignores it).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  const int rc = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the read loop below would never see the end of the
  // output.
  if (capture_output) system_calls().close(pipe_fds[1]);
  if (rc != 0) {
    if (capture_output) system_calls().close(pipe_fds[0]);
    return result;
  }
  // The output is drained before waitpid: a command that fills the pipe would otherwise block
  // while this process waits for it.
  if (capture_output) {
    char buf[4096];
    for (;;) {
      const ssize_t n = system_calls().read(pipe_fds[0], buf, sizeof buf);
      if (n > 0) result.output.append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) break;
    }
    system_calls().close(pipe_fds[0]);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool start_command(std::string_view command) {
  // Double fork through the shell so that no zombie is left behind.
  return run_command(std::string("( ") + std::string(command) + " ) >/dev/null 2>&1 &").exit_code == 0;
}

void ignore_broken_pipes() { ::signal(SIGPIPE, SIG_IGN); }

std::string executable_path() {
  char buf[PATH_MAX];
  // readlink adds no terminating null, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// With a soft limit of 1024 and a hard one of 4096, a request for 8192 sets 4096 and one for 512
// changes nothing.
void set_open_file_limit(int handles) {
  struct rlimit lim;
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return;
  rlim_t want = static_cast<rlim_t>(handles);
  // Never below what the process already uses comfortably: only raise the soft limit.
  if (want > lim.rlim_max) want = lim.rlim_max;
  if (want > lim.rlim_cur) {
    lim.rlim_cur = want;
    ::setrlimit(RLIMIT_NOFILE, &lim);
  }
}

}  // namespace telun::os
