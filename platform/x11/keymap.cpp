// Keys typed through a keymap that changes under them. xdotool, on-screen
// keyboards and some input tools bind a spare key to a character, press it
// and unbind it a moment later. Xlib looks a key up in the keymap as the
// server has it when the key is taken, and by then the binding may be gone
// or replaced: the game's loop takes input between its idle passes, and on a
// busy machine the process waits its turn for a few milliseconds.
//
// So a thread of its own, asleep until the server writes, holds a second
// connection that reads each keymap change the moment it is announced. The
// window's connection takes the same announcements in the server's order
// among its key events; each one taken applies the keysyms read for it then,
// and the keys it covers are looked up in those from that point on. Where
// the thread has nothing for an announcement, the keys go back to Xlib's own
// lookup.
//
// This is the layer's one thread; the rest runs on the game's. The plainer
// form was tried and measured: the window's own connection asking for the
// changed keys' keysyms the moment each change is taken from its queue, one
// request a change. But the game's loop never sleeps, so on a busy machine
// it waits its turn on a processor for milliseconds at a time, and a
// binding made by `xdotool type --delay 4` lasts one to four milliseconds;
// a thread asleep on a connection is woken as soon as the server writes. With 16 busy processes beside the machine's other work, the
// plain form failed KeysTypedThroughAChangingKeymapAreAllTaken (20
// attempts) in 3 of 11 runs, this one in none of 12. A key whose binding
// was gone before any client could ask is lost here as it is to xev.
#include <X11/XKBlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/x11/x11.h"

namespace platform::x11 {
namespace {

// A keymap change as the watching connection read it: which keys, and their
// keysyms at that moment, keysyms_per_key for each key in turn.
struct KeymapChange {
  Time time = 0;
  int first = 0, count = 0;
  int per = 0;
  std::vector<KeySym> syms;
  unsigned long seq = 0;
};

// How many changes are kept, and how long the window's connection waits for
// the watcher to read one it has taken first.
constexpr size_t kKeptChanges = 512;
constexpr auto kWaitForWatcher = std::chrono::milliseconds(50);

struct Watch {
  Display* dpy = nullptr;
  int xkb_event = -1;       // the XKB event code on the watching connection
  int main_xkb_event = -1;  // and on the window's
  int wake[2] = {-1, -1};   // a byte ends the thread
  std::deque<KeymapChange> changes;
  unsigned long next_seq = 0;
  // The window's side only.
  unsigned long taken = 0;  // the first change not yet matched
  std::unordered_map<unsigned, std::vector<KeySym>> keys;  // keycode: its keysyms by level
};

Watch watch;
std::atomic<bool> watcher_dead{false};  // the watching connection broke
// Held by pointer: a program that ends with the thread running (exit() from
// the window connection's I/O error handler) must not destroy a joinable
// thread on the way out.
std::thread* watcher = nullptr;
std::mutex watch_mutex;  // guards watch.changes and watch.next_seq
std::condition_variable read_one;

// Only the window's connection may end the program; a broken watching
// connection just stops the thread (the window's breaks with it, and says so).
void watcher_connection_lost(Display*, void*) {
  watcher_dead = true;
}

void read_changes() {
  while (!watcher_dead && XPending(watch.dpy) > 0) {
    XEvent ev;
    XNextEvent(watch.dpy, &ev);
    if (ev.type != watch.xkb_event) continue;
    const XkbEvent& x = reinterpret_cast<const XkbEvent&>(ev);
    if (x.any.xkb_type != XkbMapNotify) continue;
    KeymapChange c;
    c.time = x.map.time;
    c.first = x.map.first_key_sym;
    c.count = x.map.num_key_syms;
    if (c.count > 0) {
      KeySym* syms =
          XGetKeyboardMapping(watch.dpy, static_cast<KeyCode>(c.first), c.count, &c.per);
      if (syms) {
        c.syms.assign(syms, syms + static_cast<size_t>(c.count) * static_cast<size_t>(c.per));
        XFree(syms);
      }
    }
    std::lock_guard<std::mutex> lock(watch_mutex);
    c.seq = watch.next_seq++;
    watch.changes.push_back(std::move(c));
    if (watch.changes.size() > kKeptChanges) watch.changes.pop_front();
    read_one.notify_all();
  }
}

void watch_loop() {
  while (!watcher_dead) {
    read_changes();
    pollfd p[2] = {{ConnectionNumber(watch.dpy), POLLIN, 0}, {watch.wake[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0 && errno != EINTR) return;
    if (p[1].revents != 0) return;
  }
}

int xkb_event_code(Display* dpy) {
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(dpy, &opcode, &event, &error, &major, &minor)) return -1;
  return event;
}

// The change the watcher read for the announcement (time, first, count)
// taken on the window's connection; null when it has none. Called locked.
const KeymapChange* change_for(Time time, int first, int count, bool& past) {
  past = false;
  for (const KeymapChange& c : watch.changes) {
    if (c.seq < watch.taken) continue;
    if (c.time > time) {
      past = true;  // the watcher is further on: ours is not among them
      return nullptr;
    }
    if (c.time == time && c.first == first && c.count == count) return &c;
  }
  return nullptr;
}

}  // namespace

bool is_keymap_watch_display(Display* dpy) {
  return dpy != nullptr && dpy == watch.dpy;
}

void start_keymap_watch() {
  if (watch.dpy) return;
  watch = Watch{};
  watcher_dead = false;
  const int main_event = xkb_event_code(driver.dpy);
  if (main_event < 0 || pipe(watch.wake) != 0) return;
  Display* dpy = XOpenDisplay(DisplayString(driver.dpy));
  if (!dpy) {
    close(watch.wake[0]);
    close(watch.wake[1]);
    return;
  }
  XSetIOErrorExitHandler(dpy, watcher_connection_lost, nullptr);
  watch.xkb_event = xkb_event_code(dpy);
  if (watch.xkb_event < 0) {
    XCloseDisplay(dpy);
    close(watch.wake[0]);
    close(watch.wake[1]);
    return;
  }
  watch.dpy = dpy;
  watch.main_xkb_event = main_event;
  // The watcher first, so that it has every change the window is told of.
  XkbSelectEvents(dpy, XkbUseCoreKbd, XkbMapNotifyMask, XkbMapNotifyMask);
  XSync(dpy, False);
  XkbSelectEvents(driver.dpy, XkbUseCoreKbd, XkbMapNotifyMask, XkbMapNotifyMask);
  watcher = new std::thread(watch_loop);
}

void stop_keymap_watch() {
  if (!watch.dpy) return;
  const char stop = 0;
  if (write(watch.wake[1], &stop, 1) != 1) watcher_dead = true;
  if (watcher) {
    watcher->join();
    delete watcher;
    watcher = nullptr;
  }
  if (!watcher_dead) XCloseDisplay(watch.dpy);
  close(watch.wake[0]);
  close(watch.wake[1]);
  watch = Watch{};
}

bool take_keymap_change(XEvent& ev) {
  if (!watch.dpy || ev.type != watch.main_xkb_event) return false;
  XkbEvent& x = reinterpret_cast<XkbEvent&>(ev);
  if (x.any.xkb_type != XkbMapNotify) return true;
  // Xlib's own keymap follows too, for the keys the watcher has nothing for.
  XkbRefreshKeyboardMapping(&x.map);
  const int first = x.map.first_key_sym, count = x.map.num_key_syms;
  std::unique_lock<std::mutex> lock(watch_mutex);
  bool past = false;
  const KeymapChange* c = nullptr;
  read_one.wait_for(lock, kWaitForWatcher, [&] {
    c = change_for(x.map.time, first, count, past);
    return c != nullptr || past || watcher_dead;
  });
  for (int i = 0; i < count; ++i) {
    const unsigned code = static_cast<unsigned>(first + i);
    if (c && c->per > 0) {
      auto from = c->syms.begin() + static_cast<long>(i) * c->per;
      watch.keys[code].assign(from, from + c->per);
    } else {
      watch.keys.erase(code);
    }
  }
  if (c) watch.taken = c->seq + 1;
  return true;
}

bool keysyms_of_changed_key(const XKeyEvent& ev, KeySym& base, KeySym& sym) {
  auto it = watch.keys.find(ev.keycode);
  if (it == watch.keys.end() || it->second.empty()) return false;
  const std::vector<KeySym>& levels = it->second;
  base = levels[0];
  sym = base;
  if ((ev.state & ShiftMask) && levels.size() > 1 && levels[1] != NoSymbol) sym = levels[1];
  return true;
}

}  // namespace platform::x11
