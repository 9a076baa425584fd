// The X11 window front end, end to end, under an Xvfb server that each test
// program starts for itself: the game played through its window with
// xdotool, the window's properties, what is drawn, closing from outside, and
// the boxes' behaviour (message box, scroll bar, focus, editing keys) with the
// small demo program.
//
// GoogleTest comes before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "platform/frontend.h"
#include "platform/window_state.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/x11/x11_counts.h"
#include "tests/platform/process_state.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Generous: a loaded machine must never fail these tests by being slow.
constexpr auto kWindowTimeout = 60s;
constexpr auto kExitTimeout = 60s;
constexpr auto kDrawTimeout = 30s;

const fs::path kBin = VORLINDAR_BIN_DIR;
const fs::path kData = VORLINDAR_TEST_DATA;
const fs::path kWork = kBin / "tests" / "x11";

// Where the layout puts things, in the main window's coordinates: children sit
// inside the 2-pixel client edge.
constexpr int kClient = 2;
constexpr int kOutX = kClient + 10, kOutY = kClient + 10, kOutW = 770, kOutH = 310;
constexpr int kInX = kClient + 10, kInY = kClient + 330, kInW = 765, kInH = 18;
constexpr int kCharW = 7, kLineH = 14, kVisibleLines = 22;
constexpr int kBarW = 17;
constexpr int kTextLeft = kOutX + 3;  // the margins the game's font gives the EDIT
constexpr unsigned long kFacePixel = 0xF0F0F0, kWindowPixel = 0xFFFFFF;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string in_path(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    fs::path p = fs::path(dir) / name;
    if (!dir.empty() && access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

// A child process with its standard streams on files.
struct Child {
  pid_t pid = -1;
  fs::path out, err;
};

Child spawn(const std::vector<std::string>& argv, const fs::path& in, const fs::path& out,
            const fs::path& err, bool utf8 = false) {
  Child c{-1, out, err};
  c.pid = fork();
  if (c.pid == 0) {
    // xdotool reads the text it types in the locale's encoding.
    if (utf8) setenv("LC_ALL", "C.UTF-8", 1);
    int i = open(in.c_str(), O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (i < 0 || o < 0 || e < 0) _exit(126);
    dup2(i, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return c;
}

// The exit status, or nullopt (after killing it) when it did not end in time.
std::optional<int> wait_exit(pid_t pid, std::chrono::steady_clock::duration timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(10ms);
  }
}

bool still_running(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

int run_tool(const std::vector<std::string>& argv) {
  fs::path log = kWork / "tool.log";
  Child c = spawn(argv, "/dev/null", log, log, true);
  std::optional<int> rc = wait_exit(c.pid, kExitTimeout);
  return rc ? *rc : -1;
}

// ---------------------------------------------------------------------------
// The X server
// ---------------------------------------------------------------------------

struct Server {
  pid_t pid = -1;
  std::string display;
  std::string skip;  // why nothing can run here
};

Server& server() {
  static Server s;
  return s;
}

// An Xvfb of its own for `s`: `s.display` names it, or `s.skip` says why not.
void launch_xvfb(Server& s) {
  std::string xvfb = in_path("Xvfb");
  if (xvfb.empty()) {
    s.skip = "Xvfb is not installed (make test installs it): the window tests cannot run";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    s.skip = "no pipe for Xvfb";
    return;
  }
  s.pid = fork();
  if (s.pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
          "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  auto end = std::chrono::steady_clock::now() + kWindowTimeout;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    s.skip = "Xvfb did not start";
    return;
  }
  s.display = ":" + number;
}

void start_server() {
  Server& s = server();
  launch_xvfb(s);
  if (s.skip.empty()) setenv("DISPLAY", s.display.c_str(), 1);
}

// Xvfb's keyboard has only the US keys, and xdotool types any other character
// by rebinding a spare key for a moment, which races with the program's
// reading of the layout. So the server's layout gets keys of its own for the
// characters the tests type: é and É on one key (Shift for É), ® and €.
void add_keys(Display* d) {
  const KeySym wanted[][2] = {
      {XK_eacute, XK_Eacute}, {XK_registered, XK_registered}, {XK_EuroSign, XK_EuroSign}};
  int lo = 0, hi = 0, per = 0;
  XDisplayKeycodes(d, &lo, &hi);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(lo), hi - lo + 1, &per);
  if (!map) return;
  size_t next = 0;
  for (int code = hi; code >= lo && next < std::size(wanted); --code) {
    bool unused = true;
    for (int i = 0; i < per; ++i) unused &= map[(code - lo) * per + i] == NoSymbol;
    if (!unused) continue;
    KeySym syms[2] = {wanted[next][0], wanted[next][1]};
    XChangeKeyboardMapping(d, code, 2, syms, 1);
    ++next;
  }
  XFree(map);
  XSync(d, False);
}

void stop_server() {
  Server& s = server();
  if (s.pid > 0) {
    kill(s.pid, SIGTERM);
    wait_exit(s.pid, 10s);
  }
  s.pid = -1;
}

// ---------------------------------------------------------------------------
// Looking at windows
// ---------------------------------------------------------------------------

long cardinal_property(Display* d, Window w, const char* name) {
  Atom a = XInternAtom(d, name, False), type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  long value = -1;
  if (XGetWindowProperty(d, w, a, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
          Success &&
      data && n == 1)
    value = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return value;
}

std::string window_name(Display* d, Window w) {
  char* name = nullptr;
  std::string s;
  if (XFetchName(d, w, &name) && name) s = name;
  if (name) XFree(name);
  return s;
}

// The viewable top-level window of process `pid` named `title`.
Window find_window(Display* d, pid_t pid, const std::string& title,
                   std::chrono::steady_clock::duration timeout = kWindowTimeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
        if (cardinal_property(d, kids[i], "_NET_WM_PID") == pid && window_name(d, kids[i]) == title)
          found = kids[i];
      }
      if (kids) XFree(kids);
    }
    if (found) return found;
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

struct Image {
  XImage* img = nullptr;
  ~Image() {
    if (img) XDestroyImage(img);
  }
  unsigned long at(int x, int y) const { return XGetPixel(img, x, y) & 0xFFFFFF; }
};

std::unique_ptr<Image> grab(Display* d, Window w) {
  auto im = std::make_unique<Image>();
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return im;
  im->img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                      AllPlanes, ZPixmap);
  return im;
}

// The ink of one text line of the output box: the columns with pixels other
// than the background, as [first, last] in pixels from the text's left edge;
// {-1, -1} when the line is blank.
std::pair<int, int> line_ink(const Image& im, int row) {
  int first = -1, last = -1;
  for (int y = kOutY + row * kLineH; y < kOutY + (row + 1) * kLineH; ++y)
    for (int x = kOutX; x < kOutX + kOutW - kBarW; ++x)
      if (im.at(x, y) != kFacePixel) {
        if (first < 0 || x - kTextLeft < first) first = x - kTextLeft;
        last = std::max(last, x - kTextLeft);
      }
  return {first, last};
}

// The output box's first line has text on a painted box: a window mapped
// before its first paint shows whatever the server had there, which is ink
// to line_ink, so the box's last row (blank while the text is short) must
// show the box's own face first.
bool first_line_drawn(const Image& im) {
  return im.at(kOutX + kOutW / 2, kOutY + kOutH - kLineH / 2) == kFacePixel &&
         line_ink(im, 0).second >= 0;
}

// How many cells of text a line of the output box shows (by its ink).
int cells_shown(const Image& im, int row) {
  auto [first, last] = line_ink(im, row);
  return last < 0 ? 0 : last / kCharW + 1;
}

// Pixels of the input box's text area that are not its background.
int input_ink(const Image& im) {
  int n = 0;
  for (int y = kInY + 1; y < kInY + kInH - 1; ++y)
    for (int x = kInX + 1; x < kInX + kInW - 1; ++x)
      if (im.at(x, y) != kWindowPixel) ++n;
  return n;
}

bool wait_until(Display* d, Window w, const std::function<bool(const Image&)>& ok,
                std::chrono::steady_clock::duration timeout = kDrawTimeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    auto im = grab(d, w);
    if (im->img && ok(*im)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

void send_close(Display* d, Window w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &ev);
  XSync(d, False);
}

// The transcript's text before the first typed line: the opening scene.
std::string opening_of(const std::string& transcript) {
  size_t at = transcript.find("\r\n>");
  return at == std::string::npos ? transcript : transcript.substr(0, at + 2);
}

const char kFarewell[] = "\nPress Enter to quit...";

// ---------------------------------------------------------------------------
// Fixture
// ---------------------------------------------------------------------------

class X11Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::create_directories(kWork);
    start_server();
    if (Display* d = server().skip.empty() ? XOpenDisplay(server().display.c_str()) : nullptr) {
      add_keys(d);
      XCloseDisplay(d);
    }
  }
  static void TearDownTestSuite() { stop_server(); }

  void SetUp() override {
    if (!server().skip.empty()) GTEST_SKIP() << server().skip;
    ASSERT_FALSE(in_path("xdotool").empty()) << "xdotool is not installed (make test installs it)";
    d_ = XOpenDisplay(server().display.c_str());
    ASSERT_NE(d_, nullptr) << "cannot open " << server().display;
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name_)
      if (c == '/') c = '_';
  }
  void TearDown() override {
    if (child_.pid > 0 && still_running(child_.pid)) {
      kill(child_.pid, SIGKILL);
      wait_exit(child_.pid, 10s);
    }
    if (d_) XCloseDisplay(d_);
  }

  // Starts a program in the window front end and waits for its window.
  Window start(const fs::path& exe, const fs::path& input = "/dev/null",
               const char* title = "vorlindar") {
    child_ = spawn({exe.string(), "--window"}, input, kWork / (name_ + ".out"),
                   kWork / (name_ + ".err"));
    Window w = find_window(d_, child_.pid, title);
    if (!w) ADD_FAILURE() << exe << ": no window \"" << title << "\" appeared";
    return w;
  }
  // The demo, with its ready line drawn. Its window is shown before the input
  // box exists and takes the focus; a key typed before then is lost, or is
  // the loop's cue to focus the input box.
  Window start_demo(const fs::path& demo) {
    Window w = start(demo);
    if (w && !wait_until(d_, w, first_line_drawn))
      ADD_FAILURE() << "the demo's ready line was not drawn";
    return w;
  }
  std::optional<int> finish() {
    std::optional<int> rc = wait_exit(child_.pid, kExitTimeout);
    child_.pid = -1;
    return rc;
  }
  std::string out() const { return read_file(child_.out); }
  std::string err() const { return read_file(child_.err); }

  int xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return run_tool(args);
  }
  int type(Window w, const std::string& text, int delay_ms = 1) {
    fs::path f = kWork / (name_ + ".keys");
    std::ofstream(f, std::ios::binary) << text;
    return xdotool({"windowfocus", "--sync", std::to_string(w), "type", "--delay",
                    std::to_string(delay_ms), "--file", f.string()});
  }
  int keys(Window w, std::vector<std::string> names) {
    names.insert(names.begin(), {"windowfocus", "--sync", std::to_string(w), "key"});
    return xdotool(names);
  }
  // A click of `button` at (x, y) of window `w`.
  int click(Window w, int x, int y, int button = 1) {
    return xdotool({"mousemove", "--window", std::to_string(w), std::to_string(x),
                    std::to_string(y), "click", std::to_string(button)});
  }

  Display* d_ = nullptr;
  Child child_;
  std::string name_;
};

const fs::path kGame = kBin / "src" / "vorlindar";
const fs::path kEarly = kBin / "early" / "vorlindar-early";
const fs::path kDemo = kBin / "tests" / "platform" / "x11_demo_program";

// ---------------------------------------------------------------------------
// The console's transcripts, played through the window
// ---------------------------------------------------------------------------

struct Session {
  std::string name;  // the script's stem in the test data
};

std::vector<Session> sessions() {
  std::vector<Session> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kData, ec))
    if (e.path().extension() == ".in" &&
        fs::exists(fs::path(e.path()).replace_extension(".expected")))
      out.push_back({e.path().stem().string()});
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
  return out;
}

void PrintTo(const Session& s, std::ostream* os) {
  *os << s.name;
}

class X11Transcript : public X11Window, public ::testing::WithParamInterface<Session> {};

// The typed session must end before the game's clock can bring a goblin in
// (5 seconds after start). A machine so slow that one came is not a fault: the
// run is repeated; a goblin in every attempt is.
TEST_P(X11Transcript, StandardOutputIsTheConsoleTranscript) {
  const std::string& s = GetParam().name;
  fs::path exe = s.rfind("early", 0) == 0 ? kEarly : kGame;
  std::string script = read_file(kData / (s + ".in"));
  std::string expected = read_file(kData / (s + ".expected"));
  ASSERT_FALSE(script.empty());
  std::string got;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    Window w = start(exe);
    ASSERT_NE(w, 0u) << err();
    ASSERT_EQ(type(w, script), 0);
    // Scripts that do not quit are ended as the console's end of input ends
    // them: by closing the window.
    if (script.find("quit\n") == std::string::npos) send_close(d_, w);
    std::optional<int> rc = finish();
    ASSERT_TRUE(rc.has_value()) << "the run did not end";
    got = out();
    if (got == expected || got.find("wanders into the room") == std::string::npos) break;
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(err(), "");
}

INSTANTIATE_TEST_SUITE_P(Data, X11Transcript, ::testing::ValuesIn(sessions()),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(X11Transcript);

// ---------------------------------------------------------------------------
// The game's window
// ---------------------------------------------------------------------------

TEST_F(X11Window, GameWindowHasItsTitleSizeAndCloseProtocol) {
  Window w = start(kGame);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(window_name(d_, w), "vorlindar");
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d_, w, &a));
  // 800 by 400 outside; the desktop draws the caption and border around the
  // client area and its edge.
  EXPECT_EQ(a.width, 792);
  EXPECT_EQ(a.height, 373);
  int x = -1, y = -1;
  Window child;
  XTranslateCoordinates(d_, w, DefaultRootWindow(d_), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(d_, w, &hints, &supplied));
  EXPECT_TRUE(hints.flags & (USPosition | PPosition));
  EXPECT_EQ(hints.x, 0);
  EXPECT_EQ(hints.y, 0);
  EXPECT_EQ(hints.width, 792);
  EXPECT_EQ(hints.height, 373);
  Atom* protocols = nullptr;
  int n = 0;
  ASSERT_TRUE(XGetWMProtocols(d_, w, &protocols, &n));
  bool deletes = false;
  for (int i = 0; i < n; ++i) deletes |= protocols[i] == XInternAtom(d_, "WM_DELETE_WINDOW", False);
  if (protocols) XFree(protocols);
  EXPECT_TRUE(deletes);
  send_close(d_, w);
  EXPECT_EQ(finish(), std::optional<int>(0));
}

// After `look`: a screenshot under the build folder; every line of the output
// box that holds text shows ink within its own cells and every empty line
// none; the input box is empty again. Then Escape ends the run.
TEST_F(X11Window, LookIsDrawnThenEscapeEndsTheRun) {
  std::string transcript = read_file(kData / "gear.expected");
  std::string opening = opening_of(transcript);
  size_t look = transcript.find("\r\n>look\r\n");
  ASSERT_NE(look, std::string::npos);
  size_t look_end = transcript.find("\r\n\r\n>", look + 2);
  ASSERT_NE(look_end, std::string::npos);
  // The box: the opening, the echo, look's answer and the loop's blank lines.
  std::string box = opening + transcript.substr(look + 2, look_end + 4 - (look + 2));
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = box.find('\n', from)) != std::string::npos; from = at + 1) {
    std::string l = box.substr(from, at - from);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  lines.push_back(box.substr(from));
  ASSERT_LT(lines.size(), static_cast<size_t>(kVisibleLines));
  auto drawn = [&](const Image& im) {
    if (input_ink(im) > kInH) return false;  // more than the caret: not cleared yet
    for (int row = 0; row < kVisibleLines; ++row) {
      auto [first, last] = line_ink(im, row);
      const std::string text = row < static_cast<int>(lines.size()) ? lines[row] : "";
      size_t lead = text.find_first_not_of(' ');
      if (lead == std::string::npos) {
        if (last >= 0) return false;
      } else if (first < static_cast<int>(lead) * kCharW - 1 || last < 0 ||
                 last > static_cast<int>(text.size()) * kCharW) {  // a pixel of overhang
        return false;
      }
    }
    return true;
  };
  // As with the transcripts, a goblin that came because the machine was slow
  // makes the attempt void.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    Window w = start(kGame);
    ASSERT_NE(w, 0u);
    ASSERT_EQ(type(w, "look\n"), 0);
    bool ok = wait_until(d_, w, drawn, 10s);
    fs::path shot = kWork / "look.png";
    if (!in_path("import").empty())
      run_tool({"import", "-window", std::to_string(w), shot.string()});
    ASSERT_EQ(keys(w, {"Escape"}), 0);
    std::optional<int> rc = finish();
    ASSERT_TRUE(rc.has_value()) << "Escape did not end the run";
    std::string o = out();
    if (attempt < 3 && o != box + kFarewell && o.find("wanders into the room") != std::string::npos)
      continue;
    EXPECT_TRUE(ok) << "the output box does not show the transcript's lines; see " << shot;
    EXPECT_TRUE(fs::exists(shot)) << "no screenshot (ImageMagick's import)";
    // The last message taken was Escape's own (its WM_CHAR or key release).
    EXPECT_EQ(*rc, 27);
    EXPECT_EQ(o, box + kFarewell);
    break;
  }
}

// Standard output into a file is block-buffered, yet each answer is there
// before the next key is taken, for programs that read the transcript while
// the game runs (`vorlindar --window | tee log`).
TEST_F(X11Window, EachAnswerReachesStandardOutputBeforeTheNextKey) {
  std::string transcript = read_file(kData / "gear.expected");
  size_t look = transcript.find("\r\n>look\r\n");
  ASSERT_NE(look, std::string::npos);
  size_t look_end = transcript.find("\r\n\r\n>", look + 2);
  ASSERT_NE(look_end, std::string::npos);
  const std::string answered =
      opening_of(transcript) + transcript.substr(look + 2, look_end + 4 - (look + 2));
  Window w = start(kGame);
  ASSERT_NE(w, 0u);
  ASSERT_EQ(type(w, "look\n"), 0);
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (out().size() < answered.size() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  std::string written = out();
  EXPECT_EQ(written.substr(0, answered.size()), answered)
      << "the answer to look was not written out while the game waited for the next key";
  ASSERT_EQ(keys(w, {"Escape"}), 0);
  EXPECT_TRUE(finish().has_value()) << "Escape did not end the run";
}

// Closing from outside: the window manager's close request (WM_DELETE_WINDOW)
// and a client that destroys the window both end the run through WM_CLOSE,
// with exit code 0. Standard input is not read during the run: its line is
// never typed.
struct Closer {
  const char* name;
  bool destroy;  // xdotool windowclose instead of the close request
};

void PrintTo(const Closer& c, std::ostream* os) {
  *os << c.name;
}

class X11Close : public X11Window, public ::testing::WithParamInterface<Closer> {};

TEST_P(X11Close, ClosingTheWindowEndsTheRun) {
  fs::path input = kWork / (name_ + ".stdin");
  std::ofstream(input, std::ios::binary) << "look\n";
  const std::string expected = opening_of(read_file(kData / "gear.expected")) + kFarewell;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    Window w = start(kGame, input);
    ASSERT_NE(w, 0u);
    // Let the opening scene be drawn, so that the run is well under way.
    ASSERT_TRUE(wait_until(d_, w, first_line_drawn));
    if (GetParam().destroy)
      ASSERT_EQ(xdotool({"windowclose", std::to_string(w)}), 0);
    else
      send_close(d_, w);
    EXPECT_EQ(finish(), std::optional<int>(0));
    std::string o = out();
    if (attempt < 3 && o != expected && o.find("wanders into the room") != std::string::npos)
      continue;  // a slow machine let a goblin in
    EXPECT_EQ(o, expected);
    break;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, X11Close,
                         ::testing::Values(Closer{"CloseRequest", false},
                                           Closer{"DestroyedByAnotherClient", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Signals to the window's game: SIGTERM and SIGHUP close the window as its
// close button would, the teardown runs and its closing read is skipped;
// SIGINT closes it and the closing read waits for its key. Standard input is
// a FIFO held open with nothing in it, so only a skipped read ends the run.
struct SignalCase {
  const char* name;
  int sig;
  bool read_waits;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class X11Signals : public X11Window, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(X11Signals, CloseTheWindowAndRunTheTeardown) {
  const SignalCase& c = GetParam();
  fs::path fifo = kWork / (name_ + ".fifo");
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int held = open(fifo.c_str(), O_RDWR);  // a writer, so that the game's open does not wait
  ASSERT_GE(held, 0);
  Window w = start(kGame, fifo);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(wait_until(d_, w, first_line_drawn));
  kill(child_.pid, c.sig);
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (out().find(kFarewell) == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_NE(out().find(kFarewell), std::string::npos) << "the teardown did not run: " << out();
  if (c.read_waits) {
    EXPECT_TRUE(seen_waiting_for_input(child_.pid)) << "the closing read did not wait";
    ASSERT_EQ(write(held, "\n", 1), 1);
  }
  EXPECT_EQ(finish(), std::optional<int>(0));
  close(held);
  fs::remove(fifo);
}

INSTANTIATE_TEST_SUITE_P(Signals, X11Signals,
                         ::testing::Values(SignalCase{"Term", SIGTERM, false},
                                           SignalCase{"Hup", SIGHUP, false},
                                           SignalCase{"Int", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// `vorlindar &` from a shell with job control: once its window is closed the
// game in the background does not wait for a key it cannot get (the read
// would stop it, SIGTTIN); its farewell still goes to its standard output.
TEST_F(X11Window, InTheBackgroundTheClosingReadIsSkipped) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash here";
  const fs::path out_file = kWork / (name_ + ".out");
  const std::string script = "'" + kGame.string() + "' --window > '" + out_file.string() +
                             "' 2>/dev/null & echo \"[pid $!]\"; wait $!; echo \"[ended $?]\"";
  int master = -1;
  pid_t shell = forkpty(&master, nullptr, nullptr, nullptr);
  if (shell < 0) GTEST_SKIP() << "no pseudo-terminal here";
  if (shell == 0) {
    execl("/bin/bash", "bash", "--norc", "-m", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  auto read_for = [&](const std::string& want, std::chrono::steady_clock::duration limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    char buf[512];
    while (seen.find(want) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<size_t>(n));
    }
    return seen.find(want) != std::string::npos;
  };
  ASSERT_TRUE(read_for("]", 20s)) << seen;
  size_t at = seen.find("[pid ");
  ASSERT_NE(at, std::string::npos) << seen;
  pid_t game = static_cast<pid_t>(std::stol(seen.substr(at + 5)));
  Window w = find_window(d_, game, "vorlindar");
  ASSERT_NE(w, 0u) << seen;
  ASSERT_TRUE(wait_until(d_, w, first_line_drawn));
  send_close(d_, w);
  EXPECT_TRUE(read_for("[ended 0]", 20s)) << seen;
  std::optional<int> rc = wait_exit(shell, 20s);
  if (!rc) kill(game, SIGKILL);
  close(master);
  EXPECT_NE(read_file(out_file).find(kFarewell), std::string::npos) << read_file(out_file);
}

// ---------------------------------------------------------------------------
// The boxes, with the demo program
// ---------------------------------------------------------------------------

// Typing through the keyboard layout and the input box's editing keys; each
// case is typed, then Enter, and the echo on standard output is compared.
struct Typing {
  const char* name;
  std::vector<std::vector<std::string>> steps;  // {"type", text} or key names
  std::string echo;
};

void PrintTo(const Typing& t, std::ostream* os) {
  *os << t.name;
}

class X11Typing : public X11Window, public ::testing::WithParamInterface<Typing> {};

TEST_P(X11Typing, InputBoxEditsAsTheSystemControl) {
  Window w = start_demo(kDemo);
  ASSERT_NE(w, 0u);
  for (const auto& step : GetParam().steps) {
    if (step[0] == "type")
      ASSERT_EQ(type(w, step[1]), 0);
    else
      ASSERT_EQ(keys(w, step), 0);
  }
  ASSERT_EQ(keys(w, {"Return", "Escape"}), 0);
  ASSERT_TRUE(finish().has_value());
  EXPECT_EQ(out(), "Demo ready.\r\n>" + GetParam().echo + "\r\nexit 27\n");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, X11Typing,
    ::testing::Values(Typing{"Shifted",
                             {{"type", "Look At: \"Goblin\" #2 (first)?"}},
                             "Look At: \"Goblin\" #2 (first)?"},
                      // The code page's bytes: Latin-1 letters and signs, and the euro of 1252.
                      Typing{"CodePage",
                             {{"type", "\xc3\x89t\xc3\xa9 \xc2\xae \xe2\x82\xac"}},
                             "\xc9t\xe9 \xae \x80"},
                      Typing{"BackspaceAndDelete",
                             {{"type", "abcd"}, {"Left", "Left", "BackSpace"}, {"Home", "Delete"}},
                             "cd"},
                      // The system's Ctrl+Backspace types DEL, which its EDIT inserts
                      // nothing for; with a selection, too.
                      Typing{"CtrlBackspaceTypesNothing",
                             {{"type", "look at"}, {"ctrl+BackSpace"}, {"shift+Left"},
                              {"ctrl+BackSpace"}},
                             "look at"},
                      Typing{"HomeEndInsertAtCaret",
                             {{"type", "bc"}, {"Home"}, {"type", "a"}, {"End"}, {"type", "d"}},
                             "abcd"},
                      // 761 pixels inside the border hold 84 'w' of the system font (9 each).
                      Typing{
                          "WidthLimit", {{"type", std::string(120, 'w')}}, std::string(84, 'w')}),
    [](const auto& info) { return std::string(info.param.name); });

// A client that takes each event as it comes, as xev does: the characters of
// the key presses into `window` (Latin-1, as XLookupString gives them),
// looked up in the keymap of the moment.
class KeyWitness {
 public:
  KeyWitness(const std::string& display, Window window) : d_(XOpenDisplay(display.c_str())) {
    if (!d_) return;
    XSelectInput(d_, window, KeyPressMask);
    XSync(d_, False);
    thread_ = std::thread([this] { watch(); });
  }
  ~KeyWitness() { stop(); }
  // What it saw; it watches no more.
  std::string stop() {
    if (thread_.joinable()) {
      done_ = true;
      thread_.join();
    }
    if (d_) XCloseDisplay(d_);
    d_ = nullptr;
    return seen_;
  }

 private:
  void watch() {
    while (!done_) {
      if (XPending(d_) == 0) {
        pollfd p{ConnectionNumber(d_), POLLIN, 0};
        poll(&p, 1, 20);
        continue;
      }
      XEvent ev;
      XNextEvent(d_, &ev);
      if (ev.type == MappingNotify) {
        XRefreshKeyboardMapping(&ev.xmapping);
      } else if (ev.type == KeyPress) {
        char buf[8];
        KeySym sym;
        int n = XLookupString(&ev.xkey, buf, sizeof buf, &sym, nullptr);
        if (n == 1 && static_cast<unsigned char>(buf[0]) >= 0x20) seen_ += buf[0];
      }
    }
  }
  Display* d_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::string seen_;
};

// Characters that no key of the layout has: xdotool types each by binding a
// spare key to it, pressing it and unbinding it a moment later, so the
// keymap changes twice around every key press, repeated and mixed
// characters included. The program must read each press in the keymap it
// was typed in, as a client that takes each event as it comes does. Whether
// such a client can keep up depends on the machine's load, so an attempt in
// which the witness lost a key tells nothing and is made again; one that it
// saw whole must find the program's echo whole as well (a busy moment may
// still cost the program a key where it cost the witness none, hence a few
// attempts).
TEST_F(X11Window, KeysTypedThroughAChangingKeymapAreAllTaken) {
  const std::string typed = "\xc3\xb8\xc3\xb8 \xc3\xb8x\xc3\xb8 \xc3\xa5\xc3\xa5\xc3\xa5 "
                            "\xc3\xa4\xc3\xb6\xc3\xa4 \xc3\x9f\xc3\xbc";  // øø øxø ååå äöä ßü
  const std::string latin1 = "\xf8\xf8 \xf8x\xf8 \xe5\xe5\xe5 \xe4\xf6\xe4 \xdf\xfc";
  std::string echo;
  int witnessed = 0;
  // Machines loaded far past their cores (a release test running the whole
  // suite beside another) lose the race in long runs: many short attempts.
  for (int attempt = 1; attempt <= 20; ++attempt) {
    Window w = start_demo(kDemo);
    ASSERT_NE(w, 0u);
    KeyWitness witness(server().display, w);
    ASSERT_EQ(type(w, typed, 4), 0);
    std::this_thread::sleep_for(100ms);
    const std::string seen = witness.stop();
    ASSERT_EQ(keys(w, {"Return", "Escape"}), 0);
    ASSERT_TRUE(finish().has_value());
    const std::string o = out();
    const std::string before = "Demo ready.\r\n>", after = "\r\nexit 27\n";
    ASSERT_EQ(o.substr(0, before.size()), before) << o;
    echo = o.substr(before.size(), o.size() >= before.size() + after.size()
                                        ? o.size() - before.size() - after.size()
                                        : 0);
    if (seen != latin1) continue;
    ++witnessed;
    if (echo == latin1) return;
  }
  if (witnessed == 0) GTEST_SKIP() << "the witness lost keys in every attempt: the machine is too busy";
  EXPECT_EQ(echo, latin1) << "keys lost in each of " << witnessed << " attempts the witness saw whole";
}

// Clicking the output box gives it the focus; the next key (not Enter or
// Escape) is the loop's cue to put the focus back on the input box, and since
// that key itself went to the read-only box, only the keys after it are typed.
TEST_F(X11Window, ClickFocusesAndTheLoopRestoresTheInputBox) {
  Window w = start_demo(kDemo);
  ASSERT_NE(w, 0u);
  ASSERT_EQ(click(w, kOutX + 100, kOutY + 100), 0);
  ASSERT_EQ(type(w, "xlook\n"), 0);
  ASSERT_EQ(keys(w, {"Escape"}), 0);
  ASSERT_TRUE(finish().has_value());
  EXPECT_EQ(out(), "Demo ready.\r\n>look\r\nexit 27\n");
}

// The scroll bar: ES_AUTOVSCROLL shows the newest lines, then the wheel, the
// arrow, the track and the thumb move the view. Line i of `fill` shows i cells.
TEST_F(X11Window, ScrollBarWheelArrowsTrackAndThumb) {
  Window w = start_demo(kDemo);
  ASSERT_NE(w, 0u);
  ASSERT_EQ(type(w, "fill 40\n"), 0);
  // 43 lines (the ready line, the echo, 40 lines, the empty last one) in 22:
  // the last page is shown, from line 21, which is fill's line 20.
  auto first_shown_is = [&](int cells) {
    return wait_until(d_, w, [&](const Image& im) { return cells_shown(im, 0) == cells; });
  };
  EXPECT_TRUE(first_shown_is(20)) << "not scrolled to the newest text";
  const int bar_x = kOutX + kOutW - kBarW / 2;
  auto at = [&](int x, int y) {
    return std::vector<std::string>{"mousemove", "--window", std::to_string(w), std::to_string(x),
                                    std::to_string(y)};
  };
  auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  ASSERT_EQ(click(w, kOutX + 200, kOutY + 100, 4), 0);
  EXPECT_TRUE(first_shown_is(17)) << "the wheel scrolls three lines";
  ASSERT_EQ(click(w, bar_x, kOutY + 5), 0);
  EXPECT_TRUE(first_shown_is(16)) << "the up arrow scrolls one line";
  ASSERT_EQ(click(w, kOutX + 200, kOutY + 100, 5), 0);
  EXPECT_TRUE(first_shown_is(19)) << "the wheel scrolls back down";
  // The thumb is below the top of the track: a click there pages up to the top.
  ASSERT_EQ(click(w, bar_x, kOutY + kBarW + 2), 0);
  EXPECT_TRUE(wait_until(d_, w, [&](const Image& im) {
    return cells_shown(im, 0) > 0 && line_ink(im, 0).first == 0 && cells_shown(im, 2) == 1;
  })) << "a click on the track pages up";
  // Drag the thumb from the top of the track to the bottom: the last page.
  ASSERT_EQ(xdotool(with(at(bar_x, kOutY + kBarW + 5), {"mousedown", "1"})), 0);
  ASSERT_EQ(xdotool(with(at(bar_x, kOutY + kOutH / 2), {})), 0);
  ASSERT_EQ(xdotool(with(at(bar_x, kOutY + kOutH - 1), {"mouseup", "1"})), 0);
  EXPECT_TRUE(first_shown_is(20)) << "dragging the thumb down shows the last page";
  ASSERT_EQ(keys(w, {"Escape"}), 0);
  ASSERT_TRUE(finish().has_value());
}

// MessageBoxA: a window "Error" on top that holds the loop (keys for the main
// window are not taken meanwhile) and returns IDOK when dismissed; the time it
// was up is seen by the next counter reading.
struct Dismissal {
  const char* name;
  bool click;  // click OK instead of pressing the key
  const char* key;
};

void PrintTo(const Dismissal& d, std::ostream* os) {
  *os << d.name;
}

class X11MessageBox : public X11Window, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(X11MessageBox, BlocksTheLoopUntilDismissed) {
  Window w = start_demo(kDemo);
  ASSERT_NE(w, 0u);
  ASSERT_EQ(type(w, "box\n"), 0);
  Window box = find_window(d_, child_.pid, "Error");
  ASSERT_NE(box, 0u) << "no message box";
  ASSERT_EQ(type(w, "ignored\n"), 0);  // the main window takes no input now
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(still_running(child_.pid));
  if (GetParam().click) {
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d_, box, &a));
    // OK sits at the bottom right: 12 pixels in, 11 up, 75 by 23.
    ASSERT_EQ(click(box, a.width - 40, a.height - 20), 0);
  } else {
    ASSERT_EQ(keys(box, {GetParam().key}), 0);
  }
  ASSERT_EQ(type(w, "after\n"), 0);
  ASSERT_EQ(keys(w, {"Escape"}), 0);
  ASSERT_TRUE(finish().has_value());
  std::string o = out();
  EXPECT_EQ(o.find("ignored"), std::string::npos) << o;
  EXPECT_NE(o.find(">box\r\nbox returned 1 after "), std::string::npos) << o;
  EXPECT_EQ(o.find("after 0s"), std::string::npos) << "the time the box was up is not counted";
  EXPECT_NE(o.find(">after\r\n"), std::string::npos) << o;
}

INSTANTIATE_TEST_SUITE_P(Ways, X11MessageBox,
                         ::testing::Values(Dismissal{"Enter", false, "Return"},
                                           Dismissal{"Escape", false, "Escape"},
                                           Dismissal{"ClickOk", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The message box writes in the system's proportional message font, not in
// the boxes' cells: a line of narrow letters makes a narrower box than as
// many wide ones.
TEST_F(X11Window, MessageBoxTextIsProportional) {
  Window w = start_demo(kDemo);
  ASSERT_NE(w, 0u);
  auto box_width = [&](char letter) {
    EXPECT_EQ(type(w, "box " + std::string(60, letter) + "\n"), 0);
    Window box = find_window(d_, child_.pid, "Error");
    EXPECT_NE(box, 0u) << "no message box";
    XWindowAttributes a{};
    if (box) XGetWindowAttributes(d_, box, &a);
    EXPECT_EQ(keys(box, {"Return"}), 0);
    // Gone before the next one is looked for.
    for (int i = 0; i < 200 && box && find_window(d_, child_.pid, "Error", 0s); ++i)
      std::this_thread::sleep_for(20ms);
    return a.width;
  };
  const int narrow = box_width('i'), wide = box_width('W');
  EXPECT_GT(wide, 2 * narrow) << "60 i make a box " << narrow << " wide, 60 W one " << wide;
  ASSERT_EQ(keys(w, {"Escape"}), 0);
  ASSERT_TRUE(finish().has_value());
}

// --window insists on the window: with no display it fails with a message.
TEST(X11NoDisplay, WindowFlagFailsClearlyWithoutDisplay) {
  fs::create_directories(kWork);
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", ":65000", 1);
    int o = open((kWork / "nodisplay.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int i = open("/dev/null", O_RDONLY);
    dup2(i, 0);
    dup2(o, 1);
    dup2(o, 2);
    execl(kGame.c_str(), "vorlindar", "--window", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::optional<int> rc = wait_exit(pid, kExitTimeout);
  ASSERT_TRUE(rc.has_value());
  EXPECT_NE(*rc, 0);
  EXPECT_NE(read_file(kWork / "nodisplay.err").find("cannot open the X display \":65000\""),
            std::string::npos);
}

// The server going away under the window (Xvfb killed as soon as the opening
// is drawn): the program says so on standard error and ends at once with
// status 1, without the closing read (there is no window left to answer it),
// so that neither a player nor a script takes it for a close; and the opening
// is in its standard output. The opening is written before the game's loop
// and flushed at the end of the loop's first pass, the pass that draws it:
// killed at the draw, the server is found gone either after that flush or
// before it, when the lost connection's own flush must write the opening.
// The test checks that it arrives, whichever wrote it; it cannot choose
// which. Each case runs on an Xvfb of its own.
struct LostDisplay {
  const char* name;
  fs::path exe;
  std::string program;     // how its messages begin
  const char* transcript;  // whose opening it writes
};

void PrintTo(const LostDisplay& c, std::ostream* os) {
  *os << c.name;
}

class X11LostDisplay : public X11Window, public ::testing::WithParamInterface<LostDisplay> {
 protected:
  void TearDown() override {
    if (own_.pid > 0) {
      kill(own_.pid, SIGKILL);
      wait_exit(own_.pid, 10s);
    }
    X11Window::TearDown();
  }
  // The program on a server of its own, until its window is mapped (and,
  // with `drawn`, its first line drawn).
  void start_on_own_server(const LostDisplay& c, bool drawn) {
    launch_xvfb(own_);
    ASSERT_TRUE(own_.skip.empty()) << own_.skip;
    Display* d = XOpenDisplay(own_.display.c_str());
    ASSERT_NE(d, nullptr);
    setenv("DISPLAY", own_.display.c_str(), 1);
    child_ = spawn({c.exe.string(), "--window"}, "/dev/null", kWork / (name_ + ".out"),
                   kWork / (name_ + ".err"));
    setenv("DISPLAY", server().display.c_str(), 1);
    Window w = find_window(d, child_.pid, "vorlindar");
    const bool shown = w != 0 && (!drawn || wait_until(d, w, first_line_drawn));
    XCloseDisplay(d);
    ASSERT_TRUE(shown) << err();
  }
  void kill_server_and_expect_the_message(const LostDisplay& c) {
    kill(own_.pid, SIGKILL);
    wait_exit(own_.pid, 10s);
    own_.pid = -1;
    std::optional<int> rc = finish();
    ASSERT_TRUE(rc.has_value()) << "the program did not end when its display went";
    EXPECT_EQ(*rc, 1);
    EXPECT_EQ(err(), c.program + ": lost the connection to the X display " + own_.display + "\n");
  }
  Server own_;
};

TEST_P(X11LostDisplay, KilledServerEndsTheProgramWithAMessage) {
  const LostDisplay& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_on_own_server(c, true));
  ASSERT_NO_FATAL_FAILURE(kill_server_and_expect_the_message(c));
  const std::string opening = opening_of(read_file(kData / c.transcript));
  std::string o = out();
  EXPECT_EQ(o.substr(0, opening.size()), opening);
  EXPECT_EQ(o.find("Press Enter to quit"), std::string::npos) << "the closing read was not skipped";
}

// The server gone while the program is still starting (its window mapped,
// the second connection, for the keymap, still opening): the same message and
// status, never Xlib's silent end.
TEST_P(X11LostDisplay, ServerKilledAsTheWindowMapsEndsWithAMessage) {
  const LostDisplay& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_on_own_server(c, false));
  ASSERT_NO_FATAL_FAILURE(kill_server_and_expect_the_message(c));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, X11LostDisplay,
    ::testing::Values(LostDisplay{"Game", kGame, "vorlindar", "gear.expected"},
                      LostDisplay{"Early", kEarly, "vorlindar-early", "early_session.expected"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no font that fontconfig can open (a configuration that names no font
// folder), the boxes cannot show text: the program says so once on standard
// error, naming the font it asked for, and the game plays on.
TEST_F(X11Window, NoFontIsSaidOnceAndTheGamePlaysOn) {
  const fs::path config = kWork / "no-fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig></fontconfig>\n";
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  Window w = start(kGame);
  unsetenv("FONTCONFIG_FILE");
  ASSERT_NE(w, 0u) << err();
  ASSERT_EQ(type(w, "look\n"), 0);
  ASSERT_EQ(keys(w, {"Escape"}), 0);
  ASSERT_TRUE(finish().has_value()) << "Escape did not end the run";
  EXPECT_NE(out().find(">look\r\n[Whistling Wind Tavern, Alcove]"), std::string::npos) << out();
  EXPECT_EQ(err(),
            "vorlindar: no font found for \"monospace\" (fontconfig has none that opens): the "
            "window's text is not drawn\n");
}

// ---------------------------------------------------------------------------
// Selection and clipboard with other programs (xclip), in the game's window
// ---------------------------------------------------------------------------

// The output box after `look`: the opening, the echo, look's answer and the
// loop's blank lines, as the console's transcript has them.
std::string look_session() {
  std::string transcript = read_file(kData / "gear.expected");
  size_t look = transcript.find("\r\n>look\r\n");
  size_t look_end = transcript.find("\r\n\r\n>", look + 2);
  if (look == std::string::npos || look_end == std::string::npos) return {};
  return opening_of(transcript) + transcript.substr(look + 2, look_end + 4 - (look + 2));
}

class X11Clipboard : public X11Window {
 protected:
  void SetUp() override {
    X11Window::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_FALSE(in_path("xclip").empty()) << "xclip is not installed (make test installs it)";
  }
  void TearDown() override {
    if (xclip_.pid > 0 && still_running(xclip_.pid)) {
      kill(xclip_.pid, SIGTERM);
      wait_exit(xclip_.pid, 10s);
    }
    X11Window::TearDown();
  }
  // What another program gets for a selection ("clipboard", "primary"), once
  // it equals `want` or the time is up.
  std::string selection_text(const char* which, const std::string& want) {
    fs::path got = kWork / (name_ + ".xclip");
    std::string text;
    auto end = std::chrono::steady_clock::now() + kDrawTimeout;
    while (std::chrono::steady_clock::now() < end) {
      Child c = spawn({"xclip", "-o", "-selection", which}, "/dev/null", got, kWork / "xclip.err");
      wait_exit(c.pid, kExitTimeout);
      text = read_file(got);
      if (text == want) break;
      std::this_thread::sleep_for(50ms);
    }
    return text;
  }
  // Another program offers `text` on CLIPBOARD until it is ended.
  bool offer_clipboard(const std::string& text) {
    fs::path f = kWork / (name_ + ".offer");
    std::ofstream(f, std::ios::binary) << text;
    xclip_ = spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", f.string()}, "/dev/null",
                   kWork / "xclip-offer.out", kWork / "xclip-offer.err");
    Atom clipboard = XInternAtom(d_, "CLIPBOARD", False);
    auto end = std::chrono::steady_clock::now() + kWindowTimeout;
    while (std::chrono::steady_clock::now() < end) {
      if (XGetSelectionOwner(d_, clipboard) != 0) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  Child xclip_;
};

// The middle of cell `col` of line `row` of the output box.
std::vector<std::string> at_cell(Window w, int col, int row) {
  return {"mousemove", "--window", std::to_string(w), std::to_string(kTextLeft + col * kCharW + 3),
          std::to_string(kOutY + row * kLineH + kLineH / 2)};
}

// A double click on a word of the output box selects it (and offers it as
// PRIMARY); Ctrl+C copies it to CLIPBOARD, from where another program reads
// it. The selection stays highlighted: the screenshot of the window is the
// one the documentation shows.
TEST_F(X11Clipboard, DoubleClickAndCtrlCCopyAWordOfTheOutputBox) {
  const std::string box = look_session();
  ASSERT_FALSE(box.empty());
  // "A large mahogany table ...": the word is on the second line, cells 8-15.
  ASSERT_NE(box.find("\r\nA large mahogany table"), std::string::npos);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    Window w = start(kGame);
    ASSERT_NE(w, 0u);
    ASSERT_EQ(type(w, "look\n"), 0);
    // look's answer is drawn below the opening: line 6 (the echo is line 5).
    ASSERT_TRUE(wait_until(d_, w, [](const Image& im) {
      return line_ink(im, 6).second >= 0 && input_ink(im) <= kInH;
    }));
    std::vector<std::string> double_click = at_cell(w, 11, 1);
    for (const char* a : {"click", "--repeat", "2", "--delay", "80", "1"})
      double_click.push_back(a);
    ASSERT_EQ(xdotool(double_click), 0);
    std::string primary = selection_text("primary", "mahogany ");
    ASSERT_EQ(keys(w, {"ctrl+c"}), 0);
    std::string copied = selection_text("clipboard", "mahogany ");
    // A command typed, not sent, for the picture: the input box's system
    // font (Ctrl+C's key already brought the focus back to the input box).
    ASSERT_EQ(type(w, "take the lamp"), 0);
    ASSERT_TRUE(wait_until(d_, w, [](const Image& im) { return input_ink(im) > 3 * kInH; }));
    fs::path shot = kWork / "window.png";
    if (!in_path("import").empty())
      run_tool({"import", "-window", std::to_string(w), shot.string()});
    ASSERT_EQ(keys(w, {"Escape"}), 0);
    ASSERT_TRUE(finish().has_value());
    std::string o = out();
    // New text from a goblin takes the selection away: a slow machine's
    // attempt is void.
    if (attempt < 3 && o.find("wanders into the room") != std::string::npos) continue;
    // The word and the blank after it, as the system's control selects.
    EXPECT_EQ(primary, "mahogany ");
    EXPECT_EQ(copied, "mahogany ");
    EXPECT_EQ(o, box + kFarewell) << "copying changed what the game printed";
    EXPECT_TRUE(fs::exists(shot)) << "no screenshot (ImageMagick's import)";
    break;
  }
}

// Text that another program put on CLIPBOARD, pasted with Ctrl+V: its line
// end is dropped, and Enter runs it as a typed command.
TEST_F(X11Clipboard, CtrlVPastesAnotherProgramsTextAndEnterRunsIt) {
  const std::string box = look_session();
  ASSERT_FALSE(box.empty());
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_TRUE(offer_clipboard("look\n")) << "xclip did not take the clipboard";
    Window w = start(kGame);
    ASSERT_NE(w, 0u);
    ASSERT_EQ(keys(w, {"ctrl+v"}), 0);
    // The text comes when the other program answers: wait for it to be drawn.
    bool pasted = wait_until(d_, w, [](const Image& im) { return input_ink(im) > 4 * kInH; });
    ASSERT_EQ(keys(w, {"Return"}), 0);
    ASSERT_EQ(keys(w, {"Escape"}), 0);
    ASSERT_TRUE(finish().has_value());
    if (xclip_.pid > 0) {
      kill(xclip_.pid, SIGTERM);
      wait_exit(xclip_.pid, 10s);
      xclip_.pid = -1;
    }
    std::string o = out();
    if (attempt < 3 && o != box + kFarewell && o.find("wanders into the room") != std::string::npos)
      continue;
    EXPECT_TRUE(pasted) << "nothing appeared in the input box";
    EXPECT_EQ(o, box + kFarewell);
    EXPECT_EQ(err(), "");
    break;
  }
}

// Dragging over the output box selects (and offers PRIMARY); the middle
// button pastes PRIMARY into the input box, where Enter runs it.
TEST_F(X11Clipboard, DragSelectsAndTheMiddleButtonPastesIt) {
  Window w = start_demo(kDemo);
  ASSERT_NE(w, 0u);
  // "Demo ready.": from the left edge of cell 0 to the middle of cell 3.
  std::vector<std::string> drag = at_cell(w, 0, 0);
  drag[3] = std::to_string(kTextLeft + 1);
  drag.push_back("mousedown");
  drag.push_back("1");
  std::vector<std::string> to = at_cell(w, 3, 0);
  drag.insert(drag.end(), to.begin(), to.end());
  drag[drag.size() - 2] = std::to_string(kTextLeft + 4 * kCharW - 1);
  drag.push_back("mouseup");
  drag.push_back("1");
  ASSERT_EQ(xdotool(drag), 0);
  EXPECT_EQ(selection_text("primary", "Demo"), "Demo");
  ASSERT_EQ(click(w, kInX + 100, kInY + kInH / 2, 2), 0);
  ASSERT_TRUE(wait_until(d_, w, [](const Image& im) { return input_ink(im) > 2 * kInH; }))
      << "nothing pasted";
  ASSERT_EQ(keys(w, {"Return", "Escape"}), 0);
  ASSERT_TRUE(finish().has_value());
  EXPECT_EQ(out(), "Demo ready.\r\n>Demo\r\nexit 27\n");
}

// The context menu: a popup of the program's own, beside the pointer.
// Items from its top: Undo, a separator, Cut, Copy, Paste, Delete, a
// separator, Select All.
enum MenuItem { kUndo, kCut, kCopy, kPaste, kDelete, kSelectAll };
constexpr int kMenuItemTop[] = {3, 34, 56, 78, 100, 131};
constexpr int kMenuItemH = 22;

// The viewable override-redirect window (the menu), or 0 after the timeout.
Window find_menu(Display* d, std::chrono::steady_clock::duration timeout = kWindowTimeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) {
      for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable &&
            a.override_redirect)
          found = kids[i];
      }
      if (kids) XFree(kids);
    }
    if (found) return found;
    std::this_thread::sleep_for(20ms);
  }
  return 0;
}

class X11Menu : public X11Clipboard {
 protected:
  // Right-click at (x, y) of the main window; the menu that comes.
  Window open_menu(Window w, int x, int y) {
    if (click(w, x, y, 3) != 0) return 0;
    return find_menu(d_);
  }
  // An item's label is drawn dark when enabled, grey when not.
  bool enabled(Window menu, MenuItem item) {
    auto im = grab(d_, menu);
    if (!im->img) return false;
    unsigned long darkest = 0xFF;
    for (int y = kMenuItemTop[item]; y < kMenuItemTop[item] + kMenuItemH; ++y)
      for (int x = 20; x < 100; ++x) darkest = std::min(darkest, (im->at(x, y) >> 16) & 0xFF);
    return darkest < 0x40;
  }
  int choose(Window menu, MenuItem item) {
    return click(menu, 40, kMenuItemTop[item] + kMenuItemH / 2);
  }
  bool menu_gone() {
    auto end = std::chrono::steady_clock::now() + kWindowTimeout;
    while (std::chrono::steady_clock::now() < end) {
      if (find_menu(d_, 20ms) == 0) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
};

// In the output box only Copy and Select All apply; its whole text copied
// reaches other programs with "\n" line ends. In the input box the menu
// selects, cuts, pastes and undoes; Escape and a click outside dismiss it;
// Enter then runs what the box holds.
TEST_F(X11Menu, ContextMenuOfEachBox) {
  Window w = start_demo(kDemo);
  ASSERT_NE(w, 0u);
  Window menu = open_menu(w, kOutX + 200, kOutY + 100);
  ASSERT_NE(menu, 0u) << "no menu";
  for (MenuItem item : {kUndo, kCut, kPaste, kDelete})
    EXPECT_FALSE(enabled(menu, item)) << "item " << item << " of the read-only box";
  EXPECT_TRUE(enabled(menu, kSelectAll));
  EXPECT_FALSE(enabled(menu, kCopy)) << "nothing is selected yet";
  ASSERT_EQ(choose(menu, kSelectAll), 0);
  ASSERT_TRUE(menu_gone());
  menu = open_menu(w, kOutX + 200, kOutY + 100);
  ASSERT_NE(menu, 0u);
  EXPECT_TRUE(enabled(menu, kCopy));
  ASSERT_EQ(choose(menu, kCopy), 0);
  EXPECT_EQ(selection_text("clipboard", "Demo ready.\n"), "Demo ready.\n");

  // The input box. The menu gave the output box the focus: a click takes it
  // back, or the first key typed would only move it.
  ASSERT_EQ(click(w, kInX + 100, kInY + kInH / 2), 0);
  ASSERT_EQ(type(w, "look at"), 0);
  menu = open_menu(w, kInX + 100, kInY + kInH / 2);
  ASSERT_NE(menu, 0u);
  EXPECT_TRUE(enabled(menu, kUndo));
  EXPECT_TRUE(enabled(menu, kPaste));
  EXPECT_FALSE(enabled(menu, kCut));
  ASSERT_EQ(choose(menu, kSelectAll), 0);
  ASSERT_TRUE(menu_gone());
  menu = open_menu(w, kInX + 100, kInY + kInH / 2);
  ASSERT_NE(menu, 0u);
  EXPECT_TRUE(enabled(menu, kCut));
  EXPECT_TRUE(enabled(menu, kDelete));
  ASSERT_EQ(choose(menu, kCut), 0);
  EXPECT_EQ(selection_text("clipboard", "look at"), "look at");
  menu = open_menu(w, kInX + 100, kInY + kInH / 2);
  ASSERT_NE(menu, 0u);
  ASSERT_EQ(choose(menu, kPaste), 0);
  ASSERT_TRUE(menu_gone());
  menu = open_menu(w, kInX + 100, kInY + kInH / 2);
  ASSERT_NE(menu, 0u);
  ASSERT_EQ(choose(menu, kPaste), 0);  // "look atlook at"
  ASSERT_TRUE(menu_gone());
  menu = open_menu(w, kInX + 100, kInY + kInH / 2);
  ASSERT_NE(menu, 0u);
  ASSERT_EQ(choose(menu, kUndo), 0);  // back to "look at", selected
  ASSERT_TRUE(menu_gone());
  // Dismissed by Escape, Alt and F10, and by a click outside: nothing happens.
  for (const char* key : {"Escape", "Alt_L", "F10"}) {
    menu = open_menu(w, kInX + 100, kInY + kInH / 2);
    ASSERT_NE(menu, 0u);
    ASSERT_EQ(xdotool({"key", key}), 0);
    EXPECT_TRUE(menu_gone()) << key << " did not dismiss the menu";
  }
  menu = open_menu(w, kInX + 100, kInY + kInH / 2);
  ASSERT_NE(menu, 0u);
  ASSERT_EQ(click(w, 700, 50), 0);
  EXPECT_TRUE(menu_gone()) << "a click outside did not dismiss the menu";
  EXPECT_TRUE(still_running(child_.pid)) << "Escape in the menu reached the game";
  // The undo selected what came back; End keeps it.
  ASSERT_EQ(keys(w, {"End"}), 0);
  ASSERT_EQ(type(w, " goblin\n"), 0);
  ASSERT_EQ(keys(w, {"Escape"}), 0);
  ASSERT_TRUE(finish().has_value());
  EXPECT_EQ(out(), "Demo ready.\r\n>look at goblin\r\nexit 27\n");
}

// The menu's access keys, as the system's menu answers them: A chooses Select
// All and T then cuts what it selected; a key of no item leaves the menu up.
TEST_F(X11Menu, AccessKeysChooseTheirItems) {
  Window w = start_demo(kDemo);
  ASSERT_NE(w, 0u);
  ASSERT_EQ(type(w, "look at"), 0);
  Window menu = open_menu(w, kInX + 100, kInY + kInH / 2);
  ASSERT_NE(menu, 0u);
  ASSERT_EQ(xdotool({"key", "a"}), 0);
  ASSERT_TRUE(menu_gone()) << "A did not choose Select All";
  menu = open_menu(w, kInX + 100, kInY + kInH / 2);
  ASSERT_NE(menu, 0u);
  EXPECT_TRUE(enabled(menu, kCut)) << "Select All selected nothing";
  ASSERT_EQ(xdotool({"key", "t"}), 0);
  EXPECT_EQ(selection_text("clipboard", "look at"), "look at");
  ASSERT_TRUE(menu_gone());
  menu = open_menu(w, kInX + 100, kInY + kInH / 2);
  ASSERT_NE(menu, 0u);
  ASSERT_EQ(xdotool({"key", "x"}), 0);
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(find_menu(d_, 20ms), 0u) << "a key of no item closed the menu";
  ASSERT_EQ(xdotool({"key", "Escape"}), 0);
  ASSERT_TRUE(menu_gone());
  ASSERT_EQ(type(w, "look\n"), 0);
  ASSERT_EQ(keys(w, {"Escape"}), 0);
  ASSERT_TRUE(finish().has_value());
  EXPECT_EQ(out(), "Demo ready.\r\n>look\r\nexit 27\n");
}

// ---------------------------------------------------------------------------
// The front end inside this process: what it draws and sends, and the keys
// it hands to the core
// ---------------------------------------------------------------------------

LRESULT CALLBACK layer_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

class X11Layer : public X11Window {
 protected:
  void SetUp() override {
    X11Window::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fe_ = platform::find_front_end("x11");
    ASSERT_NE(fe_, nullptr);
    ASSERT_TRUE(fe_->run.open());
    platform::set_front_end(fe_);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = layer_proc;
    wc.lpszClassName = "vorlindar";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    main_ = CreateWindowExA(WS_EX_CLIENTEDGE, "vorlindar", "vorlindar", WS_OVERLAPPEDWINDOW, 0, 0,
                            800, 400, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(main_, SW_SHOWDEFAULT);
    UpdateWindow(main_);
    input_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 330, 765, 18,
                             main_, nullptr, nullptr, nullptr);
    output_ = CreateWindowExA(
        0, "EDIT", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10,
        770, 310, main_, nullptr, nullptr, nullptr);
    HFONT font = CreateFontA(14, 7, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0,
                             0, "Courier New");
    SendMessageA(output_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetFocus(input_);
    xid_ = find_window(d_, getpid(), "vorlindar");
    ASSERT_NE(xid_, 0u);
    settle();
  }
  void TearDown() override {
    if (fe_) {
      if (IsWindow(main_)) DestroyWindow(main_);
      pump(50ms);
      fe_->run.close();
      platform::set_front_end(nullptr);
      platform::reset_core();
    }
    X11Window::TearDown();
  }

  // Runs the loop's message path for a while; returns the messages taken.
  std::vector<MSG> pump(std::chrono::steady_clock::duration how_long,
                        const std::function<bool(const MSG&)>& until = nullptr) {
    std::vector<MSG> taken;
    auto end = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < end) {
      MSG m;
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) == 1) {
        taken.push_back(m);
        TranslateMessage(&m);
        DispatchMessageA(&m);
        if (until && until(m)) break;
      }
    }
    return taken;
  }
  // Lets the server's exposures come in and be drawn.
  void settle() {
    XSync(d_, False);
    pump(300ms);
  }
  void write(const std::string& piece) {
    int length = GetWindowTextLengthA(output_);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(output_, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    SetWindowTextA(output_, (text + piece).c_str());
    SendMessageA(output_, EM_LINESCROLL, 0, 1 << 20);
  }

  const platform::FrontEnd* fe_ = nullptr;
  HWND main_ = nullptr, input_ = nullptr, output_ = nullptr;
  Window xid_ = 0;
};

// GetClientRect answers as the system does, and the X windows show exactly
// that: the main window is its client area inside the client edge, each box
// at its place in that client area.
TEST_F(X11Layer, TheClientAreaAndTheBoxesPlacesAreTheSystems) {
  RECT client{};
  ASSERT_TRUE(GetClientRect(main_, &client));
  EXPECT_EQ(client.right, 788);
  EXPECT_EQ(client.bottom, 369);
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d_, xid_, &a));
  EXPECT_EQ(a.width, client.right + 2 * kClient);
  EXPECT_EQ(a.height, client.bottom + 2 * kClient);
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  ASSERT_TRUE(XQueryTree(d_, xid_, &root, &parent, &kids, &n));
  std::vector<std::vector<int>> places;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes k;
    if (XGetWindowAttributes(d_, kids[i], &k)) places.push_back({k.x, k.y, k.width, k.height});
  }
  if (kids) XFree(kids);
  std::sort(places.begin(), places.end());
  for (HWND box : {input_, output_}) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(box, &r));
    POINT p{r.left, r.top};
    ASSERT_TRUE(ScreenToClient(main_, &p));
    std::vector<int> want = {kClient + static_cast<int>(p.x), kClient + static_cast<int>(p.y),
                             static_cast<int>(r.right - r.left),
                             static_cast<int>(r.bottom - r.top)};
    EXPECT_NE(std::find(places.begin(), places.end(), want), places.end())
        << ::testing::PrintToString(want) << " in " << ::testing::PrintToString(places);
  }
}

TEST_F(X11Layer, IdlePassesWithNothingNewDrawAndSendNothing) {
  write("A line of text.\r\n");
  settle();
  platform::x11::Counts before = platform::x11::counts();
  EXPECT_GT(before.lines, 0);
  std::vector<MSG> taken = pump(300ms);
  platform::x11::Counts after = platform::x11::counts();
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(after.lines, before.lines);
  EXPECT_EQ(after.scroll_bars, before.scroll_bars);
  EXPECT_EQ(after.frames, before.frames);
  EXPECT_EQ(after.flushes, before.flushes);
  EXPECT_EQ(after.requests, before.requests) << "requests were sent to the server while idle";
}

// A long history and a command that writes several pieces: one drawing of
// the visible lines at most, and none at all when the view did not change.
TEST_F(X11Layer, AppendingToALongHistoryDrawsOnlyTheVisibleLines) {
  std::string history;
  for (int i = 0; i < 3000; ++i) history += "history line " + std::to_string(i) + "\r\n";
  write(history);
  settle();
  ASSERT_EQ(SendMessageA(output_, EM_GETFIRSTVISIBLELINE, 0, 0), 3001 - kVisibleLines);
  platform::x11::Counts before = platform::x11::counts();
  for (const char* piece : {">look\r\n", "You see ", "nothing", ".", "\r\n\r\n"}) write(piece);
  pump(100ms);
  platform::x11::Counts after = platform::x11::counts();
  EXPECT_GT(after.lines, before.lines);
  EXPECT_LE(after.lines - before.lines, kVisibleLines);
  EXPECT_EQ(after.frames, before.frames) << "the box was drawn whole";
  // The same text again: nothing on the screen changes, nothing is drawn.
  before = after;
  write("");
  pump(100ms);
  EXPECT_EQ(platform::x11::counts().lines, before.lines);
}

// Soft wrap: what each line of the box shows on the screen is the core's
// line, cell for cell, for lines broken at a blank and for a run without one.
TEST_F(X11Layer, WrappedLinesAreDrawnAsTheCoreBreaksThem) {
  std::string words;
  for (int i = 0; words.size() < 250; ++i) words += std::string(1 + i % 7, 'a' + i % 26) + " ";
  write(words + "\r\n" + std::string(150, 'x') + "\r\n  indented\r\n");
  settle();
  std::span<const platform::LineSpan> lines = platform::edit_lines(output_);
  std::string_view text = platform::window_text(output_);
  int first = platform::edit_first_visible_line(output_);
  ASSERT_GE(lines.size(), 6u) << "the long lines were not wrapped";
  auto im = grab(d_, xid_);
  ASSERT_NE(im->img, nullptr);
  for (int row = 0; row < kVisibleLines; ++row) {
    size_t index = static_cast<size_t>(first + row);
    std::string_view shown =
        index < lines.size() ? text.substr(lines[index].begin, lines[index].length) : "";
    size_t lead = shown.find_first_not_of(' ');
    size_t end = shown.find_last_not_of(' ');
    auto [ink_first, ink_last] = line_ink(*im, row);
    SCOPED_TRACE("line " + std::to_string(index) + ": \"" + std::string(shown) + "\"");
    if (lead == std::string_view::npos) {
      EXPECT_EQ(ink_last, -1);
      continue;
    }
    EXPECT_EQ(std::max(0, ink_first + 1) / kCharW, static_cast<int>(lead));
    EXPECT_EQ(cells_shown(*im, row), static_cast<int>(end) + 1);
  }
}

// The input box's caret: the leftmost column of its text area that holds a
// run of the text's colour as high as a line, in the main window's
// coordinates; -1 where none does.
int input_caret_x(const Image& im) {
  for (int x = kInX + 1; x < kInX + kInW - 1; ++x) {
    int run = 0;
    for (int y = kInY + 1; y < kInY + kInH - 1 && run < kLineH; ++y)
      run = im.at(x, y) == 0 ? run + 1 : 0;
    if (run >= kLineH) return x;
  }
  return -1;
}

// Whatever font handle a box holds, its characters and caret are placed at
// the advances the core lays it out by: no handle and one the core holds no
// request for are the system font to it (eight blanks 32 pixels, not eight
// cells), a font of CreateFontA its cells.
TEST_F(X11Layer, ABoxIsDrawnAtTheAdvancesTheCoreLaysItOutBy) {
  const HFONT cells = CreateFontA(16, 9, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0,
                                  0, 0, "Courier New");
  struct Case {
    const char* name;
    HFONT font;
  };
  for (const Case& c : {Case{"none", nullptr}, Case{"unknown", reinterpret_cast<HFONT>(0x5EED0)},
                        Case{"cells", cells}}) {
    SCOPED_TRACE(c.name);
    SendMessageA(input_, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), TRUE);
    SetWindowTextA(input_, "        ");
    SendMessageA(input_, EM_SETSEL, 8, 8);
    settle();
    auto im = grab(d_, xid_);
    ASSERT_NE(im->img, nullptr);
    EXPECT_EQ(input_caret_x(*im), kInX + platform::edit_text_rect(input_).x +
                                      8 * platform::font_char_advance(c.font, ' '));
  }
}

// Each X key becomes WM_KEYDOWN (or WM_SYSKEYDOWN with Alt) for the window
// with the focus, with its virtual-key code and the character it types.
struct KeyCase {
  const char* name;
  KeySym sym;
  unsigned state;
  UINT message;
  UINT vk;
  int ch;  // -1: no character
};

void PrintTo(const KeyCase& k, std::ostream* os) {
  *os << k.name;
}

class X11Keys : public X11Layer, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(X11Keys, KeyBecomesKeyDownWithItsCharacter) {
  const KeyCase& k = GetParam();
  KeyCode code = XKeysymToKeycode(d_, k.sym);
  ASSERT_NE(code, 0) << "no key for the symbol";
  XEvent ev{};
  ev.xkey.type = KeyPress;
  ev.xkey.display = d_;
  ev.xkey.window = xid_;
  ev.xkey.root = DefaultRootWindow(d_);
  ev.xkey.subwindow = 0;
  ev.xkey.time = CurrentTime;
  ev.xkey.same_screen = True;
  ev.xkey.keycode = code;
  ev.xkey.state = k.state;
  XSendEvent(d_, xid_, True, KeyPressMask, &ev);
  XSync(d_, False);
  std::vector<MSG> taken = pump(kDrawTimeout, [](const MSG& m) {
    return m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  });
  ASSERT_FALSE(taken.empty()) << "no key message";
  const MSG& m = taken.back();
  EXPECT_EQ(m.message, k.message);
  EXPECT_EQ(m.hwnd, input_);
  EXPECT_EQ(m.wParam, k.vk);
  bool has_char = (m.lParam & platform::kKeyHasChar) != 0;
  EXPECT_EQ(has_char ? static_cast<int>((m.lParam >> 16) & 0xFF) : -1, k.ch);
}

INSTANTIATE_TEST_SUITE_P(
    Table, X11Keys,
    ::testing::Values(KeyCase{"Letter", XK_a, 0, WM_KEYDOWN, 'A', 'a'},
                      KeyCase{"ShiftedLetter", XK_a, ShiftMask, WM_KEYDOWN, 'A', 'A'},
                      KeyCase{"ShiftedDigit", XK_1, ShiftMask, WM_KEYDOWN, '1', '!'},
                      KeyCase{"ControlLetter", XK_a, ControlMask, WM_KEYDOWN, 'A', 1},
                      KeyCase{"Punctuation", XK_period, 0, WM_KEYDOWN, VK_OEM_PERIOD, '.'},
                      KeyCase{"Space", XK_space, 0, WM_KEYDOWN, VK_SPACE, ' '},
                      KeyCase{"Enter", XK_Return, 0, WM_KEYDOWN, VK_RETURN, 13},
                      KeyCase{"KeypadEnter", XK_KP_Enter, 0, WM_KEYDOWN, VK_RETURN, 13},
                      KeyCase{"Escape", XK_Escape, 0, WM_KEYDOWN, VK_ESCAPE, 27},
                      KeyCase{"Backspace", XK_BackSpace, 0, WM_KEYDOWN, VK_BACK, 8},
                      KeyCase{"Delete", XK_Delete, 0, WM_KEYDOWN, VK_DELETE, -1},
                      KeyCase{"Left", XK_Left, 0, WM_KEYDOWN, VK_LEFT, -1},
                      KeyCase{"Right", XK_Right, 0, WM_KEYDOWN, VK_RIGHT, -1},
                      KeyCase{"Home", XK_Home, 0, WM_KEYDOWN, VK_HOME, -1},
                      KeyCase{"End", XK_End, 0, WM_KEYDOWN, VK_END, -1},
                      KeyCase{"FunctionKey", XK_F5, 0, WM_KEYDOWN, VK_F5, -1},
                      KeyCase{"Shift", XK_Shift_L, 0, WM_KEYDOWN, VK_SHIFT, -1},
                      KeyCase{"AltLetter", XK_x, Mod1Mask, WM_SYSKEYDOWN, 'X', 'x'},
                      // Ctrl with a key types only a control character.
                      KeyCase{"ControlPunctuation", XK_period, ControlMask, WM_KEYDOWN,
                              VK_OEM_PERIOD, -1},
                      KeyCase{"ControlDigit", XK_1, ControlMask, WM_KEYDOWN, '1', -1},
                      KeyCase{"ControlV", XK_v, ControlMask, WM_KEYDOWN, 'V', 22}),
    [](const auto& info) { return std::string(info.param.name); });

// Another client of the server, as the test's own connection: it asks for
// the front end's selections and owns selections of its own.
class X11Selections : public X11Layer {
 protected:
  void SetUp() override {
    X11Layer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    peer_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    XSync(d_, False);
  }
  Atom atom(const char* name) { return XInternAtom(d_, name, False); }

  // What the front end gives for `target` of `selection`; nullopt when it
  // refuses. Its loop runs meanwhile, as the game's would.
  std::optional<std::string> ask(const char* selection, const char* target, Atom* type = nullptr) {
    Atom property = atom("PEER_PROPERTY");
    XConvertSelection(d_, atom(selection), atom(target), property, peer_, CurrentTime);
    XFlush(d_);
    auto end = std::chrono::steady_clock::now() + kDrawTimeout;
    while (std::chrono::steady_clock::now() < end) {
      pump(5ms);
      XEvent ev;
      if (!XCheckTypedWindowEvent(d_, peer_, SelectionNotify, &ev)) continue;
      if (ev.xselection.property == 0) return std::nullopt;
      Atom got_type;
      int format;
      unsigned long n, after;
      unsigned char* data = nullptr;
      XGetWindowProperty(d_, peer_, property, 0, 1 << 20, True, AnyPropertyType, &got_type, &format,
                         &n, &after, &data);
      if (type) *type = got_type;
      std::string out;
      // Xlib hands 32-bit items as longs.
      size_t item = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
      if (data) out.assign(reinterpret_cast<char*>(data), n * item);
      if (data) XFree(data);
      return out;
    }
    ADD_FAILURE() << "no answer for " << target;
    return std::nullopt;
  }

  // The peer takes CLIPBOARD and offers what `offer` gives for each target
  // asked (nullopt: refused), until the input box changes or, when nothing
  // is to come, a while after the last request.
  struct Offer {
    std::optional<std::string> utf8, latin1;
    bool incr = false;
  };
  std::vector<std::string> paste_from_peer(const Offer& offer) {
    Atom clipboard = atom("CLIPBOARD");
    XSetSelectionOwner(d_, clipboard, peer_, CurrentTime);
    XSync(d_, False);
    pump(50ms);  // the front end learns that it lost the clipboard
    std::string before(platform::window_text(input_));
    SendMessageA(input_, WM_PASTE, 0, 0);
    std::vector<std::string> asked;
    auto end = std::chrono::steady_clock::now() + kDrawTimeout;
    auto quiet_until = end;
    while (std::chrono::steady_clock::now() < std::min(end, quiet_until)) {
      pump(5ms);
      if (std::string(platform::window_text(input_)) != before) break;
      XEvent ev;
      if (!XCheckTypedWindowEvent(d_, peer_, SelectionRequest, &ev)) continue;
      const XSelectionRequestEvent& r = ev.xselectionrequest;
      char* name = XGetAtomName(d_, r.target);
      asked.push_back(name ? name : "?");
      if (name) XFree(name);
      const std::optional<std::string>* data = r.target == atom("UTF8_STRING") ? &offer.utf8
                                               : r.target == XA_STRING         ? &offer.latin1
                                                                               : nullptr;
      Atom property = 0;
      if (offer.incr) {
        long size = 1 << 20;
        XChangeProperty(d_, r.requestor, r.property, atom("INCR"), 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
        property = r.property;
      } else if (data && data->has_value()) {
        XChangeProperty(d_, r.requestor, r.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>((*data)->data()),
                        static_cast<int>((*data)->size()));
        property = r.property;
      }
      answer(r, property);
      quiet_until = std::chrono::steady_clock::now() + 500ms;
    }
    return asked;
  }

  // Tells the requestor where its answer is (0: refused).
  void answer(const XSelectionRequestEvent& r, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = property;
    XSendEvent(d_, r.requestor, False, NoEventMask, &reply);
    XFlush(d_);
  }

  Window peer_ = 0;
};

// Copies are served in each target with the box's line ends as "\n": UTF-8
// from the code page, Latin-1 with '?' for the code page's own characters.
TEST_F(X11Selections, CopiesAreServedAsUtf8AndLatin1WithUnixLineEnds) {
  write("Caf\xe9 \x80 5%\r\nnext line\r\n");
  SendMessageA(output_, EM_SETSEL, 0, -1);
  SendMessageA(output_, WM_COPY, 0, 0);
  pump(20ms);
  EXPECT_EQ(ask("CLIPBOARD", "UTF8_STRING"),
            std::optional<std::string>("Caf\xc3\xa9 \xe2\x82\xac 5%\nnext line\n"));
  EXPECT_EQ(ask("CLIPBOARD", "STRING"), std::optional<std::string>("Caf\xe9 ? 5%\nnext line\n"));
  EXPECT_EQ(ask("CLIPBOARD", "TEXT"), std::optional<std::string>("Caf\xe9 ? 5%\nnext line\n"));
  EXPECT_EQ(ask("CLIPBOARD", "image/png"), std::nullopt);
  Atom type = 0;
  std::optional<std::string> targets = ask("CLIPBOARD", "TARGETS", &type);
  ASSERT_TRUE(targets.has_value());
  EXPECT_EQ(type, XA_ATOM);
  std::vector<std::string> names;
  for (size_t i = 0; i + sizeof(long) <= targets->size(); i += sizeof(long)) {
    long a;
    std::memcpy(&a, targets->data() + i, sizeof a);
    char* n = XGetAtomName(d_, static_cast<Atom>(a));
    names.push_back(n ? n : "");
    if (n) XFree(n);
  }
  for (const char* want : {"TARGETS", "UTF8_STRING", "STRING"})
    EXPECT_NE(std::find(names.begin(), names.end(), want), names.end())
        << want << " in " << ::testing::PrintToString(names);
  // Selecting offers PRIMARY; nothing was selected by the pointer here but
  // Select All (Ctrl+A) is the player's selection.
  auto select_all = [&] {
    SetFocus(input_);
    platform::post_key('A', 'a', platform::kModControl);
    pump(20ms);
  };
  select_all();
  SetWindowTextA(input_, "look");
  select_all();
  EXPECT_EQ(ask("PRIMARY", "UTF8_STRING"), std::optional<std::string>("look"));
  // Once another client takes the clipboard, the front end no longer answers.
  XSetSelectionOwner(d_, atom("CLIPBOARD"), peer_, CurrentTime);
  XSync(d_, False);
  pump(50ms);
  EXPECT_EQ(XGetSelectionOwner(d_, atom("CLIPBOARD")), peer_);
}

struct PasteCase {
  const char* name;
  std::optional<std::string> utf8, latin1;
  bool incr;
  std::string pasted;              // what the input box then holds
  std::vector<std::string> asked;  // the targets asked, in order
};

void PrintTo(const PasteCase& c, std::ostream* os) {
  *os << c.name;
}

class X11Paste : public X11Selections, public ::testing::WithParamInterface<PasteCase> {};

// Another client's text, pasted into the input box in the code page: what it
// has no byte for, line ends and control characters are dropped.
TEST_P(X11Paste, AnotherClientsTextIsPastedInTheCodePage) {
  const PasteCase& c = GetParam();
  // Our own copy first: the peer's taking the clipboard must replace it.
  write("ours\r\n");
  SendMessageA(output_, EM_SETSEL, 0, 4);
  SendMessageA(output_, WM_COPY, 0, 0);
  SetFocus(input_);
  std::vector<std::string> asked = paste_from_peer({c.utf8, c.latin1, c.incr});
  pump(50ms);
  EXPECT_EQ(std::string(platform::window_text(input_)), c.pasted);
  EXPECT_EQ(asked, c.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, X11Paste,
    ::testing::Values(
        PasteCase{"Utf8",
                  "Caf\xc3\xa9 \xe2\x82\xac \xe2\x9c\x93!\r\n",
                  std::nullopt,
                  false,
                  "Caf\xe9 \x80 !",
                  {"UTF8_STRING"}},
        PasteCase{"MalformedUtf8",
                  std::string("a\xc3(b\xe2\x82\xc0\xaf\xf0\x9f\x98\x80z\xc3", 14),
                  std::nullopt,
                  false,
                  "a(bz",
                  {"UTF8_STRING"}},
        PasteCase{"Latin1WhenNoUtf8",
                  std::nullopt,
                  "na\xefve\x85\n",
                  false,
                  "na\xefve",
                  {"UTF8_STRING", "STRING"}},
        PasteCase{"Nothing", std::nullopt, std::nullopt, false, "", {"UTF8_STRING", "STRING"}},
        PasteCase{"IncrIsRefused", "look", "look", true, "", {"UTF8_STRING"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A paste refused because its owner sends it in INCR pieces (a text of
// 2,000,000 bytes), then a small paste from another owner: only the small
// text comes in. The first owner still writes its next piece whenever the
// property it was given is deleted; here it writes it just after the second
// owner answered and before that answer is read, as a second program can.
TEST_F(X11Selections, ARefusedIncrTransferLeavesNothingForTheNextPaste) {
  const Atom clipboard = atom("CLIPBOARD"), incr = atom("INCR");
  const Window first = peer_;
  const Window second = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
  struct Transfer {
    Window requestor = 0;
    Atom property = 0;
    int pieces_asked = 0;  // deletions of the property seen, not yet answered
    int pieces_sent = 0;
  } incr_transfer;
  auto send_pieces = [&] {
    for (; incr_transfer.pieces_asked > 0; --incr_transfer.pieces_asked) {
      std::string piece(4096, 'L');
      XChangeProperty(d_, incr_transfer.requestor, incr_transfer.property, atom("UTF8_STRING"), 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(piece.data()),
                      static_cast<int>(piece.size()));
      ++incr_transfer.pieces_sent;
    }
    XFlush(d_);
  };
  // Serves both owners' side, in the order the server sent the events.
  auto serve = [&](std::chrono::steady_clock::duration how_long) {
    auto end = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < end) {
      pump(5ms);
      while (XPending(d_)) {
        XEvent ev;
        XNextEvent(d_, &ev);
        if (ev.type == PropertyNotify && ev.xproperty.window == incr_transfer.requestor &&
            ev.xproperty.atom == incr_transfer.property && ev.xproperty.state == PropertyDelete)
          ++incr_transfer.pieces_asked;
        if (ev.type != SelectionRequest) continue;
        const XSelectionRequestEvent& r = ev.xselectionrequest;
        if (r.owner == first) {
          // Too big for one property: the size, and then pieces on request.
          incr_transfer = Transfer{r.requestor, r.property};
          XSelectInput(d_, r.requestor, PropertyChangeMask);
          long size = 2000000;
          XChangeProperty(d_, r.requestor, r.property, incr, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&size), 1);
          answer(r, r.property);
        } else if (r.owner == second) {
          const std::string small = "look";
          XChangeProperty(d_, r.requestor, r.property, r.target, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(small.data()),
                          static_cast<int>(small.size()));
          XFlush(d_);
          send_pieces();
          answer(r, r.property);
        }
      }
      send_pieces();
    }
  };

  XSetSelectionOwner(d_, clipboard, first, CurrentTime);
  XSync(d_, False);
  pump(50ms);
  SendMessageA(input_, WM_PASTE, 0, 0);
  serve(300ms);
  ASSERT_NE(incr_transfer.requestor, 0u) << "the first owner was not asked";
  EXPECT_EQ(std::string(platform::window_text(input_)), "") << "the refused paste came in";

  XSetSelectionOwner(d_, clipboard, second, CurrentTime);
  XSync(d_, False);
  pump(50ms);
  SendMessageA(input_, WM_PASTE, 0, 0);
  serve(300ms);
  EXPECT_EQ(std::string(platform::window_text(input_)), "look")
      << incr_transfer.pieces_sent << " pieces of the refused text were sent meanwhile";
  XDestroyWindow(d_, second);
}

// The caption follows SetWindowTextA, in both the Latin-1 and the UTF-8 name.
TEST_F(X11Layer, CaptionFollowsTheWindowText) {
  SetWindowTextA(main_, "vorlindar \xae");
  pump(50ms);
  XSync(d_, False);
  XTextProperty prop;
  ASSERT_TRUE(XGetWMName(d_, xid_, &prop));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(prop.value), prop.nitems), "vorlindar \xae");
  XFree(prop.value);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  ASSERT_EQ(
      XGetWindowProperty(d_, xid_, XInternAtom(d_, "_NET_WM_NAME", False), 0, 64, False,
                         XInternAtom(d_, "UTF8_STRING", False), &type, &format, &n, &after, &data),
      Success);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), n), "vorlindar \xc2\xae");
  XFree(data);
}

}  // namespace
