// What Linux tells of a process the tests started (/proc/PID): where it
// waits and what it ignores, so that a test sees the state it asserts
// instead of guessing it from time passed, which a loaded machine stretches.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// Whether the process sleeps in a call that waits for input (read, or poll
// or select for it): /proc/PID/syscall names the call a sleeping process is
// in ("running" while it runs).
inline bool waits_for_input(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  if (!(f >> call)) return false;
  for (long waiting : {
#ifdef SYS_read
           static_cast<long>(SYS_read),
#endif
#ifdef SYS_poll
           static_cast<long>(SYS_poll),
#endif
#ifdef SYS_select
           static_cast<long>(SYS_select),
#endif
           static_cast<long>(SYS_ppoll), static_cast<long>(SYS_pselect6)})
    if (call == waiting) return true;
  return false;
}

// True once the process is seen waiting for input, within 60 s; false when
// it ended first (it is left to be reaped) or the time ran out. After a
// program's last words before its closing read, that is the read waiting,
// whatever the machine's speed.
inline bool seen_waiting_for_input(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waits_for_input(pid)) return true;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Whether the process ignores `sig` (SigIgn in /proc/PID/status): a signal
// sent to it then is dropped on the spot, so nothing of it can come later.
inline bool ignores_signal(pid_t pid, int sig) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("SigIgn:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  return false;
}
