// Runs a command as a player runs the game from a terminal, and closes that
// terminal when told:
//   pty_shell STATUS_FILE COMMAND [ARGS...]
// A shell (sh) on a new pseudo-terminal runs the command as its child. What
// they write to the terminal is copied to standard output. SIGUSR1 closes
// the terminal's master side, as closing a terminal window does: the shell
// hears SIGHUP and ends, and so the command hears it. The command finds this
// tool's process id in PTY_SHELL_PID. The tool outlives the shell to learn
// how the command ended: it writes the command's status (128 + the signal
// when a signal ended it) to STATUS_FILE. SIGTERM kills the shell and
// everything it started.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

volatile sig_atomic_t gCloseAsked = 0;
volatile sig_atomic_t gShell = 0;

void askClose(int) { gCloseAsked = 1; }
void killAll(int) {
  if (gShell > 0) kill(-gShell, SIGKILL);
  _exit(143);
}

void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

int statusOf(int waitStatus) { return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : WEXITSTATUS(waitStatus); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s STATUS_FILE COMMAND [ARGS...]\n", argv[0]);
    return 64;
  }
  setenv("PTY_SHELL_PID", std::to_string(getpid()).c_str(), 1);
  // The command comes back to this tool when the shell above it ends.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  handle(SIGUSR1, askClose);
  handle(SIGTERM, killAll);

  termios raw{};
  cfmakeraw(&raw);
  int master = -1;
  pid_t shell = forkpty(&master, nullptr, &raw, nullptr);
  if (shell < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (shell == 0) {
    signal(SIGUSR1, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // The command as the shell's child, not in its place.
    char** args = new char*[argc + 3];
    args[0] = const_cast<char*>("sh");
    args[1] = const_cast<char*>("-c");
    args[2] = const_cast<char*>("\"$@\"; exit $?");
    args[3] = const_cast<char*>("sh");
    for (int i = 2; i < argc; ++i) args[i + 2] = argv[i];
    args[argc + 2] = nullptr;
    execv("/bin/sh", args);
    _exit(127);
  }
  gShell = shell;

  // Copy the terminal's output until the tool is told to close it; the
  // command would stall on a full terminal otherwise.
  char buffer[4096];
  while (!gCloseAsked) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // the shell and everything on the terminal are gone
    fwrite(buffer, 1, static_cast<size_t>(got), stdout);
    fflush(stdout);
  }
  close(master);

  FILE* statusFile = std::fopen(argv[1], "w");
  int waitStatus = 0;
  pid_t ended;
  while ((ended = wait(&waitStatus)) > 0 || errno == EINTR) {
    if (ended > 0 && ended != shell && statusFile) std::fprintf(statusFile, "%d\n", statusOf(waitStatus));
  }
  if (statusFile) std::fclose(statusFile);
  return 0;
}
