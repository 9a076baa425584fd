// x11_startup PROGRAM [RUNS]: how long a program takes from its start to its
// window being mapped, beside a trivial Xft client's (this program itself,
// run with --trivial: one font opened, one window mapped). Prints the median,
// least and most of RUNS starts of each and their ratio. Needs a display
// (DISPLAY); run it under Xvfb (`make bench-x11`).
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long window_pid(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &n, &after, &data) == Success &&
      data && n == 1)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

// The trivial client: what any Xft program does before its window shows.
int trivial_client() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  int screen = DefaultScreen(d);
  XftFont* font = XftFontOpenName(d, screen, "monospace:pixelsize=14");
  if (!font) return 1;
  Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 792, 373, 0, 0,
                                 WhitePixel(d, screen));
  long pid = getpid();
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XMapWindow(d, w);
  XFlush(d);
  pause();
  return 0;
}

// Milliseconds from the fork to the MapNotify of the child's window; -1 when
// none came within 10 s.
double one_start(Display* d, const std::vector<std::string>& argv) {
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, True);
  const Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  double ms = -1;
  while (Clock::now() - start < std::chrono::seconds(10)) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == MapNotify && window_pid(d, ev.xmap.window) == pid) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XSelectInput(d, DefaultRootWindow(d), NoEventMask);
  return ms;
}

struct Figures {
  double median, least, most;
};

Figures measure(Display* d, const std::vector<std::string>& argv, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    double m = one_start(d, argv);
    if (m >= 0) ms.push_back(m);
  }
  if (ms.empty()) return {-1, -1, -1};
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--trivial") == 0) return trivial_client();
  if (argc < 2) {
    std::fprintf(stderr, "usage: x11_startup PROGRAM [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "x11_startup: no X display (set DISPLAY)\n");
    return 1;
  }
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) return 1;
  // Interleaved would be fairer to a machine whose load changes; one after
  // the other keeps each program's caches warm the same way.
  const Figures trivial = measure(d, {self, "--trivial"}, runs);
  const Figures game = measure(d, {argv[1], "--window"}, runs);
  std::printf("start to window mapped, %d runs each (median, least, most):\n", runs);
  std::printf("  trivial Xft client  %7.2f ms %7.2f %7.2f\n", trivial.median, trivial.least,
              trivial.most);
  std::printf("  %-19s %7.2f ms %7.2f %7.2f\n", argv[1], game.median, game.least, game.most);
  if (trivial.median > 0 && game.median > 0)
    std::printf("  ratio %.2f\n", game.median / trivial.median);
  XCloseDisplay(d);
  return 0;
}
