// The console front end: its byte decoder, its reading of standard input
// through the message queue, and scripted runs of a small program through the
// POSIX main() (platform_echo_program), at a pipe and at a pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/decoder.h"
#include "platform/frontend.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "tests/platform/process_state.h"
#include "tests/shell_run.h"

namespace platform::console {
void PrintTo(const Key& k, std::ostream* os) {
  *os << (k.alt ? "Alt+" : "") << (k.ctrl ? "Ctrl+" : "") << "vk " << k.vk << " ch " << k.ch;
}
}  // namespace platform::console

namespace {

using platform::console::InputDecoder;
using platform::console::Key;

Key ch(char c) {
  return Key{platform::vk_for_char(static_cast<unsigned char>(c)), static_cast<unsigned char>(c)};
}
Key vk(UINT v) {
  return Key{v, -1};
}
Key alt(Key k) {
  k.alt = true;
  return k;
}
Key ctrl(Key k) {
  k.ctrl = true;
  return k;
}
const Key kEnter{VK_RETURN, '\r'};
const Key kEsc{VK_ESCAPE, 27};
const Key kBack{VK_BACK, 8};

std::vector<Key> decode(const std::vector<std::string>& chunks, bool flush, bool utf8 = false) {
  InputDecoder d;
  d.utf8 = utf8;
  std::vector<Key> out;
  for (const std::string& c : chunks) d.feed(c, out);
  if (flush) d.flush(out);
  return out;
}

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::vector<Key> keys;  // after a flush at the end
  bool utf8 = false;      // a terminal in a UTF-8 locale
};

std::vector<DecodeCase> decode_cases() {
  return {
      {"printable", "aZ9 %~", {ch('a'), ch('Z'), ch('9'), ch(' '), ch('%'), ch('~')}},
      {"8-bit bytes", "\xe9\xff\x80", {ch('\xe9'), ch('\xff'), ch('\x80')}},
      {"line feed", "a\n", {ch('a'), kEnter}},
      {"carriage return", "a\r", {ch('a'), kEnter}},
      {"CR LF is one Enter", "a\r\nb", {ch('a'), kEnter, ch('b')}},
      {"LF CR is two", "\n\r", {kEnter, kEnter}},
      {"CR CR LF", "\r\r\n", {kEnter, kEnter}},
      {"two line feeds", "\n\n", {kEnter, kEnter}},
      {"backspace bytes", "\x08\x7f", {kBack, kBack}},
      {"tab", "\t", {Key{VK_TAB, '\t'}}},
      {"letters' controls are Ctrl with the letter", "\x01\x04\x1a", {ctrl(vk('A')), ctrl(vk('D')), ctrl(vk('Z'))}},
      {"other controls ignored", "\x00\x1c\x1f", {}},
      {"lone escape", "\x1b", {kEsc}},
      {"escape then letter is Alt with it", "\x1bx", {alt(ch('x'))}},
      {"Alt with a capital",
       "\x1b"
       "B",
       {alt(ch('B'))}},
      {"Alt with Enter, Backspace, Tab",
       "\x1b\r\x1b\x7f\x1b\t",
       {alt(kEnter), alt(kBack), alt(Key{VK_TAB, '\t'})}},
      {"Alt then a key without Alt",
       "\x1b"
       "bb",
       {alt(ch('b')), ch('b')}},
      {"escape then an ignored control",
       "\x1b\x1c"
       "a",
       {ch('a')}},
      {"escape then a letter's control", "\x1b\x17", {alt(ctrl(vk('W')))}},
      {"escape escape", "\x1b\x1b", {kEsc, kEsc}},
      {"up", "\x1b[A", {vk(VK_UP)}},
      {"down", "\x1b[B", {vk(VK_DOWN)}},
      {"right", "\x1b[C", {vk(VK_RIGHT)}},
      {"left", "\x1b[D", {vk(VK_LEFT)}},
      {"home CSI H", "\x1b[H", {vk(VK_HOME)}},
      {"end CSI F", "\x1b[F", {vk(VK_END)}},
      {"home SS3 H", "\x1bOH", {vk(VK_HOME)}},
      {"end SS3 F", "\x1bOF", {vk(VK_END)}},
      {"left SS3", "\x1bOD", {vk(VK_LEFT)}},
      {"home 1~", "\x1b[1~", {vk(VK_HOME)}},
      {"home 7~", "\x1b[7~", {vk(VK_HOME)}},
      {"end 4~", "\x1b[4~", {vk(VK_END)}},
      {"end 8~", "\x1b[8~", {vk(VK_END)}},
      {"delete 3~", "\x1b[3~", {vk(VK_DELETE)}},
      {"ctrl-left", "\x1b[1;5D", {ctrl(vk(VK_LEFT))}},
      {"shift-left", "\x1b[1;2D", {vk(VK_LEFT)}},
      {"alt-left", "\x1b[1;3D", {alt(vk(VK_LEFT))}},
      {"ctrl-alt-right", "\x1b[1;7C", {alt(ctrl(vk(VK_RIGHT)))}},
      {"alt-home", "\x1b[1;3H", {alt(vk(VK_HOME))}},
      {"alt-delete", "\x1b[3;3~", {alt(vk(VK_DELETE))}},
      {"ctrl-delete", "\x1b[3;5~", {ctrl(vk(VK_DELETE))}},
      {"alt with an unknown key drops both", "\x1b[15;3~x", {ch('x')}},
      {"unknown sequence swallowed", "\x1b[15~x", {ch('x')}},
      {"sequence broken by a line feed", "\x1b[1\n", {kEnter}},
      {"overlong sequence swallowed", "\x1b[" + std::string(40, '1') + "~a", {ch('a')}},
      {"unfinished sequence at the end is Alt with its letter", "\x1b[", {alt(ch('['))}},
      {"unfinished SS3", "\x1bO", {alt(ch('O'))}},
      {"unfinished with parameter", "\x1b[3", {alt(ch('[')), ch('3')}},
      {"text around keys", "ab\x1b[Dc\r\n", {ch('a'), ch('b'), vk(VK_LEFT), ch('c'), kEnter}},
      {"8-bit bytes are not UTF-8 unless asked", "\xc3\xa9", {ch('\xc3'), ch('\xa9')}},
      // A terminal in a UTF-8 locale: characters to the code page's bytes.
      {"UTF-8 e acute", "caf\xc3\xa9", {ch('c'), ch('a'), ch('f'), ch('\xe9')}, true},
      {"UTF-8 euro sign is 0x80", "\xe2\x82\xac", {ch('\x80')}, true},
      {"UTF-8 y diaeresis and OE", "\xc5\xb8\xc5\x92", {ch('\x9f'), ch('\x8c')}, true},
      {"UTF-8 the code page lacks types nothing",
       "a\xc5\x91\xe6\x97\xa5\xf0\x9f\x98\x80"
       "b",
       {ch('a'), ch('b')},
       true},
      {"UTF-8 C1 control types nothing", "\xc2\x81", {}, true},
      {"UTF-8 stray continuation",
       "\x80\xbf"
       "a",
       {ch('a')},
       true},
      {"UTF-8 cut by ASCII",
       "\xc3"
       "a\xe2\x82"
       "b",
       {ch('a'), ch('b')},
       true},
      {"UTF-8 cut by a lead byte", "\xe2\xc3\xa9", {ch('\xe9')}, true},
      {"UTF-8 overlong and surrogate", "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80x", {ch('x')}, true},
      {"UTF-8 beyond U+10FFFF", "\xf4\x90\x80\x80\xf8x", {ch('x')}, true},
      {"UTF-8 cut by an escape sequence", "\xc3\x1b[D", {vk(VK_LEFT)}, true},
      {"UTF-8 unfinished at the end", "a\xc3", {ch('a')}, true},
      {"Alt with a UTF-8 character", "\x1b\xc3\xa9", {alt(ch('\xe9'))}, true},
      {"UTF-8 keys as usual", "\x1b[D\r\x7f", {vk(VK_LEFT), kEnter, kBack}, true},
  };
}

TEST(ConsoleDecoder, Table) {
  for (const DecodeCase& c : decode_cases())
    EXPECT_EQ(decode({c.bytes}, true, c.utf8), c.keys) << c.what;
}

// However the bytes are cut into reads, the keys are the same.
TEST(ConsoleDecoder, EveryCutGivesTheSameKeys) {
  for (const DecodeCase& c : decode_cases()) {
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      EXPECT_EQ(decode({c.bytes.substr(0, cut), c.bytes.substr(cut)}, true, c.utf8), c.keys)
          << c.what << " cut at " << cut;
    }
    std::vector<std::string> bytes_one_by_one;
    for (char b : c.bytes) bytes_one_by_one.push_back(std::string(1, b));
    EXPECT_EQ(decode(bytes_one_by_one, true, c.utf8), c.keys) << c.what << " byte by byte";
  }
}

// Random input, dense in the bytes that make sequences: any cut into reads
// decodes as the whole does.
TEST(ConsoleDecoder, RandomInputDecodesTheSameWhateverTheChunks) {
  const std::string alphabet =
      std::string("\x1b\x1b\x1b[[OO0123456789;;~~ABCDHFx\r\n\x7f\x08\xe9\xc3\xa9\xe2\x82\xac\x80",
                  39) +
      std::string(1, '\0');
  std::mt19937 rng(2026);
  for (bool utf8 : {false, true}) {
    for (int round = 0; round < 3000; ++round) {
      std::string bytes;
      size_t n = rng() % 40;
      for (size_t i = 0; i < n; ++i) bytes += alphabet[rng() % alphabet.size()];
      std::vector<Key> whole = decode({bytes}, true, utf8);
      std::vector<std::string> chunks;
      for (size_t at = 0; at < bytes.size();) {
        size_t len = 1 + rng() % 5;
        chunks.push_back(bytes.substr(at, len));
        at += len;
      }
      ASSERT_EQ(decode(chunks, true, utf8), whole) << testing::PrintToString(bytes) << utf8;
    }
  }
}

// ESCDELAY in milliseconds, as ncurses reads it; nonsense keeps the default.
TEST(ConsoleDecoder, EscapeWaitIs100MillisecondsUnlessEscdelaySaysOtherwise) {
  using platform::console::escape_wait_ns;
  struct Case {
    const char* escdelay;
    long long ns;
  };
  for (Case c : {Case{nullptr, 100'000'000}, Case{"", 100'000'000}, Case{"0", 0},
                 Case{"25", 25'000'000}, Case{"1000", 1'000'000'000},
                 Case{"10001", 100'000'000}, Case{"-5", 100'000'000}, Case{"12ms", 100'000'000},
                 Case{"99999999999999999999", 100'000'000}})
    EXPECT_EQ(escape_wait_ns(c.escdelay), c.ns) << (c.escdelay ? c.escdelay : "(unset)");
}

TEST(ConsoleDecoder, AnEscapeWaitsForMoreBytesUntilFlushed) {
  InputDecoder d;
  std::vector<Key> out;
  d.feed("a\x1b", out);
  EXPECT_EQ(out, std::vector<Key>{ch('a')});
  EXPECT_TRUE(d.pending());
  d.feed("[A", out);
  EXPECT_EQ(out, (std::vector<Key>{ch('a'), vk(VK_UP)}));
  EXPECT_FALSE(d.pending());
  d.feed("\x1b", out);
  d.flush(out);
  EXPECT_EQ(out.back(), kEsc);
  EXPECT_FALSE(d.pending());
}

// --- The front end reading a pipe ----------------------------------------------

std::vector<std::pair<UINT, WPARAM>> g_msgs;

LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CLOSE) DestroyWindow(hwnd);
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

class ConsoleFrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::reset();
    ASSERT_EQ(pipe(fds_), 0);
    platform::console::set_input_fd(fds_[0]);
    fe_ = &platform::console::kFrontEnd;
    platform::set_front_end(fe_);
    ASSERT_TRUE(fe_->run.open());
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = main_proc;
    wc.lpszClassName = "main";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    open_windows();
  }
  // The main window and its input box, which has the focus.
  void open_windows() {
    main_ = CreateWindowExA(0, "main", "main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 400, nullptr,
                            nullptr, nullptr, nullptr);
    input_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 330, 765, 18,
                             main_, nullptr, nullptr, nullptr);
    SetFocus(input_);
  }
  void TearDown() override {
    fe_->run.close();
    platform::console::set_input_fd(0);
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
    platform::headless::reset();
  }
  void write_input(const std::string& s) {
    ASSERT_EQ(write(fds_[1], s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  void end_input() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  // Turns the loop until WM_QUIT or `passes` empty polls; records what it takes.
  std::vector<std::pair<UINT, WPARAM>> run(int passes = 1000) {
    std::vector<std::pair<UINT, WPARAM>> seen;
    MSG m;
    for (int idle = 0; idle < passes;) {
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message != WM_CHAR) seen.push_back({m.message, m.wParam});
        if (m.message == WM_QUIT) break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
      } else {
        ++idle;
      }
    }
    return seen;
  }

  int fds_[2] = {-1, -1};
  const platform::FrontEnd* fe_ = nullptr;
  HWND main_ = nullptr;
  HWND input_ = nullptr;
};

TEST_F(ConsoleFrontEnd, EndOfInputClosesTheMainWindowAfterEveryKeyRead) {
  write_input("ab\x1b[Dc\n");
  end_input();
  auto seen = run();
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_KEYDOWN, 'A'},       {WM_KEYDOWN, 'B'}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, 'C'},
      {WM_KEYDOWN, VK_RETURN}, {WM_CLOSE, 0},     {WM_QUIT, 0}};
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(IsWindow(main_));
}

TEST_F(ConsoleFrontEnd, TypedTextReachesTheFocusedBox) {
  write_input("lok\x1b[Do\x1b[F!");
  run(50);
  EXPECT_EQ(platform::headless::text(input_), "look!");
}

TEST_F(ConsoleFrontEnd, ALoneEscapeCountsOnceNothingFollowsInTime) {
  write_input("\x1b");
  run(5);
  EXPECT_EQ(platform::headless::text(input_), "");
  // Whatever the machine's speed, waiting longer than the wait makes it Escape.
  std::this_thread::sleep_for(std::chrono::nanoseconds(platform::console::kEscapeWaitNs * 2));
  auto seen = run(5);
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_ESCAPE}}));
}

TEST_F(ConsoleFrontEnd, InterruptClosesTheMainWindow) {
  write_input("a");
  run(5);
  raise(SIGINT);
  auto seen = run();
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_CLOSE, 0}, {WM_QUIT, 0}}));
}

// Input that types nothing (NUL bytes, control characters, an escape
// sequence that never ends), coming on and on as from /dev/zero: it is read a
// piece at a time between the game's passes, so a close asked for meanwhile
// is answered within a few passes, while that input still comes.
TEST_F(ConsoleFrontEnd, InputThatTypesNothingNeverHoldsTheLoop) {
  for (const std::string& junk :
       {std::string(4096, '\0'), std::string(2048, '\x01') + std::string(2048, '\x1f'),
        "\x1b[" + std::string(4094, '1')}) {
    std::atomic<bool> stop{false}, writing{true};
    // It writes until the close is answered: a loop held by the input never
    // answers it, and only the safety deadline ends the writing then.
    std::thread writer([&] {
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!stop && std::chrono::steady_clock::now() < end)
        if (write(fds_[1], junk.data(), junk.size()) < 0) break;
      writing = false;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the pipe full by now
    run(3);
    raise(SIGINT);
    MSG m;
    int passes = 0;
    bool closed = false;
    for (; passes < 10 && !closed; ++passes) {
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        closed |= m.message == WM_CLOSE;
        DispatchMessageA(&m);
      }
    }
    const bool answered_while_writing = writing;
    stop = true;
    // Unblocks a writer held by a full pipe.
    char buf[65536];
    int flags = fcntl(fds_[0], F_GETFL);
    fcntl(fds_[0], F_SETFL, flags | O_NONBLOCK);
    while (writing) {
      if (read(fds_[0], buf, sizeof buf) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer.join();
    while (read(fds_[0], buf, sizeof buf) > 0) {
    }
    fcntl(fds_[0], F_SETFL, flags);
    EXPECT_TRUE(closed) << "no close within " << passes << " passes";
    EXPECT_TRUE(answered_while_writing) << "the loop was held until the input stopped";
    if (!closed) break;
    // A new session for the next case, as the game's would be.
    fe_->run.close();
    ASSERT_TRUE(fe_->run.open());
    open_windows();
  }
}

TEST_F(ConsoleFrontEnd, MessageBoxesGoToStandardErrorWithoutWaiting) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "text", "Error", MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n=== Message box: Error ===\ntext\n=== [OK] ===\n\n");
}

TEST_F(ConsoleFrontEnd, MonotonicCounter) {
  LARGE_INTEGER f, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 1000000000);
  QueryPerformanceCounter(&a);
  QueryPerformanceCounter(&b);
  EXPECT_GE(b.QuadPart, a.QuadPart);
}

// --- The program through main() --------------------------------------------------

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;
};

std::string read_all(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

const std::string kEcho = std::string(VORLINDAR_BIN_DIR) + "/tests/platform/platform_echo_program";

// Runs the echo program with `input` on a pipe (or stdin closed when null).
// With `hold`, standard input stays open (nothing more comes) until the
// program has said "bye", so the end of input plays no part in the run.
ProgramRun run_program(const std::vector<std::string>& args, const char* input,
                       const char* display = nullptr, bool hold = false) {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  // A program that ends before reading (a refused option) closes its end
  // first: the write below then fails with EPIPE instead of killing the test.
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGPIPE, &saved, nullptr);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!input) close(0);
    if (display)
      setenv("DISPLAY", display, 1);
    else
      unsetenv("DISPLAY");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kEcho.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kEcho.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (input) {
    std::string s = input;
    ssize_t written = write(in[1], s.data(), s.size());
    EXPECT_TRUE(written == static_cast<ssize_t>(s.size()) || (written < 0 && errno == EPIPE))
        << std::strerror(errno);
  }
  sigaction(SIGPIPE, &saved, nullptr);
  ProgramRun r;
  if (hold) {
    char buf[256];
    ssize_t n;
    while (r.out.find("bye\n") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
      r.out.append(buf, static_cast<size_t>(n));
  }
  close(in[1]);
  r.out += read_all(out[0]);
  r.err = read_all(err[0]);
  close(out[0]);
  close(err[0]);
  waitpid(pid, &r.status, 0);
  return r;
}

TEST(ConsoleProgram, APipedSessionIsItsTranscript) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* input;
    std::string out;
    int exit_code;
  };
  std::vector<Case> cases = {
      {"lines then end of input", {}, "look\nhealth\n", "cmd=[]\n>look\n>health\nclosed\nbye\n", 0},
      {"CR LF lines",
       {"--console"},
       "look\r\nx\r\n",
       "cmd=[--console]\n>look\n>x\nclosed\nbye\n",
       0},
      {"editing keys", {}, "abd\x1b[Dc\x1b[H\x1b[3~\n", "cmd=[]\n>bcd\nclosed\nbye\n", 0},
      {"a last line without a line feed runs as if Enter followed", {}, "ab", "cmd=[]\n>ab\nclosed\nbye\n", 0},
      {"the options as one command line",
       {"--console", "--"},
       "",
       "cmd=[--console --]\nclosed\nbye\n",
       0},
      // The programs take no arguments: refused before WinMain runs.
      {"a stray argument ends the program at once", {"one", "two words"}, "look\n", "", 2},
  };
  for (const Case& c : cases) {
    ProgramRun r = run_program(c.args, c.input);
    EXPECT_EQ(r.out, c.out) << c.what;
    ASSERT_TRUE(WIFEXITED(r.status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(r.status), c.exit_code) << c.what;
  }
}

TEST(ConsoleProgram, EscapeEndsTheRunWithTheLastMessagesParameter) {
  // Escape's WM_CHAR (27) is the last message taken before the idle pass.
  // Alt with a key (ESC x) ends nothing; the lone ESC after it does. What
  // follows the key that ended the run is left for the last read.
  struct Case {
    const char* input;
    const char* after;
  };
  for (Case c : {Case{"a\n\x1b", ""}, Case{"a\n\x1b\x1b[", "got [\n"},
                 Case{"a\n\x1b"
                      "x\x1b",
                      ""}}) {
    ProgramRun r = run_program({}, c.input, nullptr, true);
    EXPECT_EQ(r.out, std::string("cmd=[]\n>a\nbye\n") + c.after) << c.input;
    ASSERT_TRUE(WIFEXITED(r.status));
  }
  ProgramRun r = run_program({}, "a\n\x1b", nullptr, true);
  EXPECT_EQ(WEXITSTATUS(r.status), 27);
}

TEST(ConsoleProgram, StandardInputClosedFromTheStart) {
  ProgramRun r = run_program({}, nullptr);
  EXPECT_EQ(r.out, "cmd=[]\nclosed\nbye\n");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
}

TEST(ConsoleProgram, MessageBoxBlockOnStandardError) {
  ProgramRun r = run_program({}, "box\n");
  EXPECT_NE(r.err.find("=== Message box: Error ===\nboxed\n=== [OK] ===\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "cmd=[]\n>box\nclosed\nbye\n");
}

TEST(ConsoleProgram, WindowInsistedOnWithoutADisplayFails) {
  for (const char* display : {static_cast<const char*>(nullptr), ":987654"}) {
    ProgramRun r = run_program({"--window"}, "look\n", display);
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--window"), std::string::npos) << r.err;
  }
  // Without the flag the console runs.
  ProgramRun r = run_program({}, "look\n", ":987654");
  EXPECT_EQ(r.out, "cmd=[]\n>look\nclosed\nbye\n");
}

// A run of the echo program whose standard input stays open until the test
// writes to it or closes it.
struct HeldRun {
  pid_t pid = -1;
  int in = -1, out = -1;
  std::string seen;
};

// `ignored`: signals ignored when the program starts (nohup, trap ''),
// `nonblocking`: both pipes with O_NONBLOCK, as a parent that set it leaves them.
HeldRun start_held(std::vector<int> ignored = {}, bool nonblocking = false) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  HeldRun r;
  r.pid = fork();
  if (r.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    for (int sig : ignored) signal(sig, SIG_IGN);
    if (nonblocking) {
      fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
      fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    }
    unsetenv("DISPLAY");
    execl(kEcho.c_str(), kEcho.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  r.in = in[1];
  r.out = out[0];
  return r;
}

bool read_until(int fd, std::string& seen, const std::string& want, size_t from = 0);

// The exit status, or -1 when it did not end within `seconds`.
int wait_for(pid_t pid, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// SIGTERM and SIGHUP close the window and skip the closing read; SIGINT
// closes it and the closing read still waits; a signal ignored at the start
// stays ignored, and the run goes on.
TEST(ConsoleProgram, CloseSignalsAndTheClosingRead) {
  struct Case {
    int sig;
    bool ignored;
    const char* after;  // what follows "cmd=[]\n" once the signal came
  };
  for (Case c : {Case{SIGTERM, false, "closed\nbye\n"}, Case{SIGHUP, false, "closed\nbye\n"},
                 Case{SIGINT, false, "closed\nbye\ngot q\n"},
                 Case{SIGHUP, true, ">x\nclosed\nbye\n"},
                 Case{SIGINT, true, ">x\nclosed\nbye\n"},
                 Case{SIGTERM, true, ">x\nclosed\nbye\n"}}) {
    HeldRun r = start_held(c.ignored ? std::vector<int>{c.sig} : std::vector<int>{});
    ASSERT_TRUE(read_until(r.out, r.seen, "cmd=[]\n"));
    if (c.ignored) {
      EXPECT_TRUE(ignores_signal(r.pid, c.sig)) << c.sig << ": no longer ignored";
    }
    kill(r.pid, c.sig);
    if (c.ignored) {
      ASSERT_EQ(write(r.in, "x\n", 2), 2);
      ASSERT_TRUE(read_until(r.out, r.seen, ">x\n")) << c.sig << r.seen;
      close(r.in);  // the end of the input closes the window
      r.in = -1;
    }
    ASSERT_TRUE(read_until(r.out, r.seen, "bye\n")) << c.sig << r.seen;
    if (std::string(c.after).find("got") != std::string::npos) {
      EXPECT_TRUE(seen_waiting_for_input(r.pid)) << c.sig << ": the closing read did not wait";
      ASSERT_EQ(write(r.in, "q", 1), 1);
    }
    const int status = wait_for(r.pid, 60);
    ASSERT_NE(status, -1) << c.sig << ": the program did not end";
    r.seen += read_all(r.out);
    EXPECT_EQ(r.seen, std::string("cmd=[]\n") + c.after) << c.sig << " ignored " << c.ignored;
    EXPECT_TRUE(WIFEXITED(status)) << c.sig;
    if (r.in >= 0) close(r.in);
    close(r.out);
  }
}

// Non-blocking pipes both ways (a parent left O_NONBLOCK on them): a slow
// reader loses nothing of standard output, and an empty standard input is
// "nothing yet", even for the closing read.
TEST(ConsoleProgram, NonBlockingStreamsWaitInsteadOfFailing) {
  HeldRun r = start_held({}, true);
  std::string line(84, 'w');  // what the input box takes: 761 pixels of 'w', 9 each
  std::string typed, want = "cmd=[]\n";
  for (int i = 0; i < 1000; ++i) {
    typed += line + "\n";
    want += ">" + line + "\n";
  }
  const std::string echoed = want;
  want += "closed\nbye\ngot z\n";
  // More than the pipe holds: the program meets a full pipe many times.
  std::thread writer([&] {
    size_t at = 0;
    while (at < typed.size()) {
      ssize_t n = write(r.in, typed.data() + at, typed.size() - at);
      if (n > 0) at += static_cast<size_t>(n);
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(read_until(r.out, r.seen, echoed)) << r.seen.size();
  writer.join();
  // Ends the run, then leaves the closing read waiting on the empty pipe.
  kill(r.pid, SIGINT);
  ASSERT_TRUE(read_until(r.out, r.seen, "bye\n")) << r.seen.size();
  EXPECT_TRUE(seen_waiting_for_input(r.pid)) << "the closing read took an empty pipe as the end";
  ASSERT_EQ(write(r.in, "z", 1), 1);
  int status = wait_for(r.pid, 60);
  ASSERT_NE(status, -1);
  r.seen += read_all(r.out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(r.seen.size(), want.size());
  EXPECT_TRUE(r.seen == want);
  close(r.in);
  close(r.out);
}

// --- At a terminal ---------------------------------------------------------------

// Reads from the pseudo-terminal's master until `want` has been seen.
// Only what came from offset `from` on counts.
bool read_until(int fd, std::string& seen, const std::string& want, size_t from) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buf[1024];
  while (seen.find(want, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

// Why a test at a terminal skips: forkpty's error.
std::string no_terminal() {
  return std::string("no pseudo-terminal here: ") + std::strerror(errno);
}

// A program on a new pseudo-terminal of 80 columns (its controlling
// terminal), driven through the master: `seen` is all the terminal has been
// sent. A program still running when the run goes is killed.
struct TerminalRun {
  int master = -1;
  pid_t pid = -1;
  std::string seen;

  TerminalRun() = default;
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;
  ~TerminalRun() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }

  // Runs argv with TERM and LC_ALL as given and, when `stdout_fd` is given,
  // that as its standard output. False where the machine has no
  // pseudo-terminals.
  bool start(const std::vector<std::string>& argv, const char* term = "xterm",
             const char* locale = "C", int stdout_fd = -1) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      if (stdout_fd >= 0) {
        dup2(stdout_fd, 1);
        close(stdout_fd);
      }
      unsetenv("DISPLAY");
      setenv("TERM", term, 1);
      setenv("LC_ALL", locale, 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    return pid > 0;
  }
  // The echo program, with `flag` as its one argument (or none). The
  // controls the tests look for are xterm's.
  bool start_echo(const char* flag = "--console", int stdout_fd = -1) {
    std::vector<std::string> argv = {kEcho};
    if (flag) argv.push_back(flag);
    return start(argv, "xterm", "C", stdout_fd);
  }
  // A shell with job control running `script`; false without bash too.
  bool start_under_shell(const std::string& script) {
    if (access("/bin/bash", X_OK) != 0) return false;
    return start({"/bin/bash", "--norc", "-m", "-c", script});
  }

  // Types `keys` on the terminal; true when all were written.
  bool type(const std::string& keys) {
    return write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }
  // Reads until `want` has come (from offset `from` of `seen` on).
  bool shows(const std::string& want, size_t from = 0) {
    return read_until(master, seen, want, from);
  }
  // The terminal's local modes, as the program set them.
  tcflag_t local_modes() const {
    termios t{};
    tcgetattr(master, &t);
    return t.c_lflag;
  }
  termios modes() const {
    termios t{};
    tcgetattr(master, &t);
    return t;
  }
  // Makes the terminal `columns` wide (SIGWINCH to the program).
  bool resize(int columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    return ioctl(master, TIOCSWINSZ, &size) == 0;
  }
  // Waits (boundedly) until the program has given the terminal back.
  void wait_for_canonical_mode() const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(local_modes() & ICANON) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The program's wait status once it has ended; killed when it has not
  // ended within `seconds` (when given).
  int wait(int seconds = -1) {
    int status = seconds < 0 ? -1 : wait_for(pid, seconds);
    if (status == -1) {
      if (seconds >= 0) kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pid = -1;
    return status;
  }
  // Escape ends the echo program's run and Enter answers its last read; the
  // wait status.
  int end_with_escape(bool wait_for_bye = true) {
    EXPECT_TRUE(type("\x1b"));
    return end_after_escape(wait_for_bye);
  }
  // The same once Escape is typed: runs given theirs together wait out the
  // pause that tells Escape from a key's sequence together.
  int end_after_escape(bool wait_for_bye = true) {
    if (wait_for_bye) {
      EXPECT_TRUE(shows("bye")) << seen;
    }
    wait_for_canonical_mode();
    EXPECT_TRUE(type("\r"));
    return wait();
  }
};

TEST(ConsoleTerminal, RawDuringTheRunPromptOnItsOwnLineRestoredForTheLastRead) {
  TerminalRun run;
  if (!run.start_echo()) GTEST_SKIP() << no_terminal();
  ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
  EXPECT_FALSE(run.local_modes() & (ICANON | ECHO));
  // Typed characters are not echoed by the terminal; the prompt line shows them.
  ASSERT_TRUE(run.type("lo"));
  ASSERT_TRUE(run.shows("\x1b[Jlo")) << run.seen;
  ASSERT_TRUE(run.type("ok\r"));
  ASSERT_TRUE(run.shows(">look")) << run.seen;
  // The prompt is erased before the program's text is written.
  size_t echo = run.seen.find(">look");
  EXPECT_NE(run.seen.rfind("\r\x1b[J", echo), std::string::npos);
  ASSERT_TRUE(run.type("\x1b"));
  ASSERT_TRUE(run.shows("bye")) << run.seen;
  // The program gives the terminal back as its last read begins.
  run.wait_for_canonical_mode();
  EXPECT_TRUE(run.local_modes() & ICANON);
  EXPECT_TRUE(run.local_modes() & ECHO);
  // The last read runs in canonical mode with echo: the terminal echoes it.
  ASSERT_TRUE(run.type("z\r"));
  ASSERT_TRUE(run.shows("got z")) << run.seen;
  int status = run.wait();
  EXPECT_TRUE(WIFEXITED(status));
  // The terminal echoed the z before the program answered it.
  std::string tail = run.seen.substr(run.seen.find("bye"));
  EXPECT_LT(tail.find('z'), tail.find("got z")) << tail;
}

TEST(ConsoleTerminal, CtrlCClosesTheWindowAndAtTheLastReadEndsTheProgram) {
  TerminalRun run;
  if (!run.start_echo(nullptr)) GTEST_SKIP() << no_terminal();
  ASSERT_TRUE(run.shows("cmd=[]")) << run.seen;
  ASSERT_TRUE(run.type("\x03"));  // the terminal's interrupt character
  ASSERT_TRUE(run.shows("closed")) << run.seen;
  ASSERT_TRUE(run.shows("bye")) << run.seen;
  run.wait_for_canonical_mode();
  ASSERT_TRUE(run.type("\x03"));
  int status = run.wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(ConsoleTerminal, ThePromptNeverGoesToAStandardOutputThatIsNotTheTerminal) {
  char path[] = "/tmp/platform_console_stdout_XXXXXX";
  int out = mkstemp(path);
  ASSERT_GE(out, 0);
  TerminalRun run;
  if (!run.start_echo("--console", out)) GTEST_SKIP() << no_terminal();
  // The terminal shows the game as usual, as with tee.
  ASSERT_TRUE(run.shows("cmd=[--console]\r\n")) << run.seen;
  ASSERT_TRUE(run.type("ab"));
  ASSERT_TRUE(run.shows("\x1b[Jab")) << run.seen;  // drawn on the terminal
  ASSERT_TRUE(run.type("\r\x1b"));
  ASSERT_TRUE(run.shows(">ab\r\n")) << run.seen;
  ASSERT_TRUE(run.shows("bye\r\n")) << run.seen;
  run.wait_for_canonical_mode();
  ASSERT_TRUE(run.type("q\r"));
  run.wait();
  lseek(out, 0, SEEK_SET);
  std::string file = read_all(out);
  close(out);
  unlink(path);
  EXPECT_EQ(file, "cmd=[--console]\n>ab\nbye\ngot q\n");
}

// A standard output that is a pipe (`vorlindar | tee log`, `| less`): its
// reader decides what the terminal shows, so the terminal gets the line being
// typed and no copy of the game's text (tee would show it twice).
TEST(ConsoleTerminal, APipeGetsTheGameAndTheTerminalOnlyTheLineTyped) {
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  TerminalRun run;
  if (!run.start_echo("--console", out[1])) GTEST_SKIP() << no_terminal();
  close(out[1]);
  std::string piped;
  ASSERT_TRUE(read_until(out[0], piped, "cmd=[--console]\n")) << piped;
  ASSERT_TRUE(run.type("ab"));
  ASSERT_TRUE(run.shows("\x1b[Jab")) << run.seen;  // drawn on the terminal
  ASSERT_TRUE(run.type("\r\x1b"));
  ASSERT_TRUE(read_until(out[0], piped, "bye\n")) << piped;
  run.wait_for_canonical_mode();
  ASSERT_TRUE(run.type("q\r"));
  int status = run.wait();
  run.shows("\x01");  // the rest, up to the terminal's end
  piped += read_all(out[0]);
  close(out[0]);
  EXPECT_EQ(piped, "cmd=[--console]\n>ab\nbye\ngot q\n");
  for (const char* text : {"cmd=", ">ab", "bye"})
    EXPECT_EQ(run.seen.find(text), std::string::npos) << text << " on the terminal: " << run.seen;
  EXPECT_TRUE(WIFEXITED(status)) << status;
}

TEST(ConsoleTerminal, SignalsCloseTheWindowOrGiveTheTerminalBackBeforeEnding) {
  struct Case {
    int sig;
    bool closes;  // otherwise the signal ends the program
  };
  for (Case c : {Case{SIGTERM, true}, Case{SIGHUP, true}, Case{SIGUSR1, false},
                 Case{SIGSEGV, false}, Case{SIGPIPE, false}}) {
    TerminalRun run;
    if (!run.start_echo()) GTEST_SKIP() << no_terminal();
    ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
    ASSERT_FALSE(run.local_modes() & ICANON);
    kill(run.pid, c.sig);
    if (c.closes) {
      EXPECT_TRUE(run.shows("closed")) << c.sig << run.seen;
      kill(run.pid, SIGKILL);
    }
    int status = run.wait();
    if (!c.closes) {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.sig;
      EXPECT_EQ(WTERMSIG(status), c.sig);
      EXPECT_TRUE(run.local_modes() & ICANON) << c.sig;
      EXPECT_TRUE(run.local_modes() & ECHO) << c.sig;
    }
  }
}

// --- Job control, Alt, resizing, encodings, TERM ------------------------------

// The modes of a fresh pseudo-terminal: what every test's terminal starts with.
termios fresh_terminal_modes() {
  termios t{};
  int m = -1, sl = -1;
  if (openpty(&m, &sl, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(sl, &t);
    close(sl);
    close(m);
  }
  return t;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Waits (boundedly) until the terminal's modes are `want` or not.
bool wait_for_modes(const TerminalRun& run, const termios& want, bool equal) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (same_modes(run.modes(), want) != equal) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string quoted_echo() {
  return "'" + kEcho + "' --console";
}

TEST(ConsoleTerminal, CtrlZGivesTheTerminalBackAndFgPutsTheGameAndItsLineBack) {
  const termios before = fresh_terminal_modes();
  TerminalRun run;
  if (!run.start_under_shell(quoted_echo() +
                             "; echo \"[stopped $?]\"; read -r line; "
                             "echo \"[read $line]\"; fg; echo \"[ended $?]\""))
    GTEST_SKIP() << "no bash or no pseudo-terminal here";
  ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
  ASSERT_TRUE(wait_for_modes(run, before, false));
  ASSERT_TRUE(run.type("lo"));
  ASSERT_TRUE(run.shows("\x1b[Jlo")) << run.seen;
  ASSERT_TRUE(run.type("\x1a"));  // the terminal's suspend character
  ASSERT_TRUE(run.shows("[stopped 148]")) << run.seen;  // 128 + SIGTSTP
  EXPECT_TRUE(same_modes(run.modes(), before)) << "the modes while stopped";
  // The shell reads a line in them, and then brings the game back with fg.
  ASSERT_TRUE(run.type("go\r"));
  ASSERT_TRUE(run.shows("[read go]")) << run.seen;
  // The shell's fg continues it: the game's modes and the line typed so far.
  size_t stopped = run.seen.find("[read go]");
  ASSERT_TRUE(run.shows("\x1b[Jlo", stopped)) << run.seen.substr(stopped);
  ASSERT_TRUE(wait_for_modes(run, before, false));
  EXPECT_FALSE(run.local_modes() & (ICANON | ECHO));
  ASSERT_TRUE(run.type("ok\r"));
  ASSERT_TRUE(run.shows(">look")) << run.seen;
  ASSERT_TRUE(run.type("\x1b"));
  ASSERT_TRUE(run.shows("bye")) << run.seen;
  ASSERT_TRUE(wait_for_modes(run, before, true));
  ASSERT_TRUE(run.type("z\r"));
  ASSERT_TRUE(run.shows("[ended 27]")) << run.seen;
  EXPECT_TRUE(same_modes(run.modes(), before)) << "the modes after the run";
  run.wait();
}

// Started in the background, the program stops when it would take the
// terminal (SIGTTOU) and runs once the shell brings it to the foreground.
TEST(ConsoleTerminal, StartedInTheBackgroundItWaitsForTheForeground) {
  TerminalRun run;
  if (!run.start_under_shell(quoted_echo() +
                             " & until [ -n \"$(jobs -s)\" ]; do sleep 0.05; "
                             "done; echo \"[waiting]\"; fg; echo \"[ended $?]\""))
    GTEST_SKIP() << "no bash or no pseudo-terminal here";
  ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
  size_t waiting = run.seen.find("[waiting]");
  ASSERT_NE(waiting, std::string::npos) << run.seen;
  EXPECT_LT(waiting, run.seen.find("cmd=[--console]")) << run.seen;
  EXPECT_NE(run.seen.find("Stopped"), std::string::npos) << run.seen;
  ASSERT_TRUE(run.type("hi\r\x1b"));
  ASSERT_TRUE(run.shows(">hi")) << run.seen;
  ASSERT_TRUE(run.shows("bye")) << run.seen;
  run.wait_for_canonical_mode();
  ASSERT_TRUE(run.type("\r"));
  EXPECT_TRUE(run.shows("[ended 27]")) << run.seen;
  run.wait();
}

// Alt+b (ESC b, a shell's word-back) keeps the line and ends nothing; so does
// Alt with an arrow key.
TEST(ConsoleTerminal, AltKeysKeepTheLine) {
  TerminalRun run;
  if (!run.start_echo()) GTEST_SKIP() << no_terminal();
  ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
  ASSERT_TRUE(run.type("look"));
  ASSERT_TRUE(run.type("\x1b"
                       "b"));
  ASSERT_TRUE(run.type("\x1b[1;3D!\r"));
  ASSERT_TRUE(run.shows(">look!")) << run.seen;
  int status = run.end_with_escape();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 27);
}

// A narrower terminal: a terminal that rewraps long lines has put the cursor
// of a 30-column line on its second row of 20; the line is erased from its
// first row down and drawn again in what fits.
TEST(ConsoleTerminal, ResizingDrawsTheLineAgainWithNothingLeftOfTheOld) {
  TerminalRun run;
  if (!run.start_echo()) GTEST_SKIP() << no_terminal();
  ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
  const std::string line = "abcdefghijklmnopqrstuvwxyz0123";
  ASSERT_TRUE(run.type(line));
  ASSERT_TRUE(run.shows("\x1b[J" + line + "\r\x1b[30C")) << run.seen;
  size_t before = run.seen.size();
  ASSERT_TRUE(run.resize(20));
  // Up one row, erase to the end of the screen, the last 18 characters.
  ASSERT_TRUE(run.shows("\x1b[A\r\x1b[J" + line.substr(12) + "\r\x1b[18C"))
      << run.seen.substr(before);
  run.end_with_escape();
}

// In a UTF-8 locale the terminal's UTF-8 is typed as the code page's bytes
// (a character it lacks types nothing), the cursor counts characters, and
// the text is shown as UTF-8 on the terminal while a file gets the bytes.
TEST(ConsoleTerminal, Utf8TypedAsTheCodePageAndShownAsUtf8) {
  char path[] = "/tmp/platform_console_utf8_XXXXXX";
  int out = mkstemp(path);
  ASSERT_GE(out, 0);
  for (bool to_file : {false, true}) {
    TerminalRun run;
    if (!run.start({kEcho, "--console"}, "xterm", "C.UTF-8", to_file ? out : -1))
      GTEST_SKIP() << no_terminal();
    if (!to_file) {
      ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
    }
    // e acute, a character Windows-1252 lacks (o double acute), the euro sign.
    ASSERT_TRUE(run.type("caf\xc3\xa9\xc5\x91\xe2\x82\xac"));
    ASSERT_TRUE(run.shows("\x1b[Jcaf\xc3\xa9\xe2\x82\xac\r\x1b[5C")) << run.seen;
    ASSERT_TRUE(run.type("\x7f\r"));  // Backspace takes the whole euro sign
    if (!to_file) {
      ASSERT_TRUE(run.shows(">caf\xc3\xa9\r\n")) << run.seen;
    }
    run.end_with_escape(!to_file);
  }
  lseek(out, 0, SEEK_SET);
  std::string file = read_all(out);
  close(out);
  unlink(path);
  // The last read took the line feed of the Enter that ended the run.
  EXPECT_EQ(file, "cmd=[--console]\n>caf\xe9\nbye\ngot \n\n");
}

// A terminal without cursor movement gets no escape sequence at all: the
// typed line as it grows, and again on a line of its own after any other
// change or the program's text.
TEST(ConsoleTerminal, ADumbTerminalGetsAPlainLine) {
  for (const char* term : {"dumb", "no-such-terminal-vorlindar"}) {
    TerminalRun run;
    if (!run.start({kEcho, "--console"}, term)) GTEST_SKIP() << no_terminal();
    ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
    ASSERT_TRUE(run.type("lok"));
    ASSERT_TRUE(run.shows("lok")) << run.seen;
    ASSERT_TRUE(run.type("\x7f"));
    ASSERT_TRUE(run.shows("lok\r\nlo")) << run.seen;
    ASSERT_TRUE(run.type("ok\r"));
    ASSERT_TRUE(run.shows("lok\r\nlook\r\n>look\r\n")) << run.seen;
    run.end_with_escape();
    EXPECT_EQ(run.seen.find('\x1b'), std::string::npos) << term << ": " << run.seen;
  }
}

// Every installed terminfo entry (toe -a) whose strings carry padding ($<5>,
// vt100's ed carries one), and the common entries without, that are
// installed: the line drawn, moved in and erased holds no padding marker, as
// padding goes through tputs, which writes what the terminal needs (vt100
// and vt102 showed the fault). Where ncurses-term is installed the padded
// entries are many: one shell run finds them, and the runs go a batch at a
// time, each step given to the whole batch before its outcome is awaited.
TEST(ConsoleTerminal, NoTerminfoEntryShowsItsPadding) {
  // An infocmp per entry, four at a time; each line is one write, whole.
  const ShellRun scan = run_shell(
      R"sh(toe -a | awk '{print $1}' | sort -u | xargs -n 64 -P 4 sh -c 'for t; do )sh"
      R"sh(case "$(infocmp -1 "$t" 2>/dev/null)" in *"\$<"*) echo "padded $t" ;; )sh"
      R"sh("") ;; *) echo "plain $t" ;; esac; done' sh | sort)sh");
  ASSERT_EQ(scan.exit_code, 0) << scan.err;
  std::vector<std::string> padded, plain;
  std::istringstream lines(scan.out);
  for (std::string kind, name; lines >> kind >> name;)
    (kind == "padded" ? padded : plain).push_back(name);
  auto listed = [](const std::vector<std::string>& names, const std::string& term) {
    return std::find(names.begin(), names.end(), term) != names.end();
  };
  for (const char* needed : {"vt100", "vt102", "xterm"})
    ASSERT_TRUE(listed(padded, needed) || listed(plain, needed))
        << needed << ": no terminfo entry (ncurses-base ships it)";
  // Common entries without padding; today's terminal emulators' come with
  // ncurses-term.
  const char* const unpadded[] = {
      "ansi", "dumb", "vt52", "screen", "screen-256color",
      "tmux", "tmux-256color", "rxvt-basic", "Eterm", "xterm-color",
      "xterm-mono", "cons25", "mach", "hurd", "sun",
      "cygwin", "pcansi", "alacritty", "foot", "xterm-kitty",
      "wezterm", "st-256color", "konsole-256color", "gnome-256color", "vte-256color",
      "putty-256color", "ms-terminal", "xterm-direct"};
  std::vector<std::string> names = padded;
  for (const char* term : unpadded)
    if (listed(plain, term)) names.push_back(term);
  constexpr size_t kBatch = 6;
  for (size_t first = 0; first < names.size(); first += kBatch) {
    const size_t count = std::min(kBatch, names.size() - first);
    std::vector<TerminalRun> runs(count);
    for (size_t i = 0; i < count; ++i)
      if (!runs[i].start({kEcho, "--console"}, names[first + i].c_str()))
        GTEST_SKIP() << no_terminal();
    for (size_t i = 0; i < count; ++i) {
      ASSERT_TRUE(runs[i].shows("cmd=[--console]")) << names[first + i] << runs[i].seen;
      ASSERT_TRUE(runs[i].type("abc\x1b[D\x1b[Dx"));
    }
    for (size_t i = 0; i < count; ++i) {
      const std::string& term = names[first + i];
      EXPECT_TRUE(runs[i].shows("axbc")) << term << ": " << runs[i].seen;
      EXPECT_TRUE(runs[i].type("\x1b"));
    }
    for (size_t i = 0; i < count; ++i) {
      const std::string& term = names[first + i];
      runs[i].end_after_escape();
      EXPECT_EQ(runs[i].seen.find("$<"), std::string::npos) << term << ": " << runs[i].seen;
    }
  }
}

// Ctrl-Z where nothing can stop the program (a terminal's session without a
// shell, as under `tmux new vorlindar` or `ssh -t`): the kernel discards the
// stop and no SIGCONT comes; the game's mode is back at once and the line
// drawn again.
TEST(ConsoleTerminal, CtrlZThatCannotStopKeepsTheGamesMode) {
  TerminalRun run;
  if (!run.start_echo()) GTEST_SKIP() << no_terminal();
  ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
  ASSERT_TRUE(run.type("lo"));
  ASSERT_TRUE(run.shows("\x1b[Jlo")) << run.seen;
  size_t before = run.seen.size();
  ASSERT_TRUE(run.type("\x1a"));
  ASSERT_TRUE(run.shows("\x1b[Jlo", before)) << run.seen.substr(before);
  EXPECT_FALSE(run.local_modes() & (ICANON | ECHO));
  // Keys come one by one again, without Enter, and Escape is a key.
  ASSERT_TRUE(run.type("o"));
  ASSERT_TRUE(run.shows("\x1b[Jloo", before)) << run.seen.substr(before);
  ASSERT_TRUE(run.type("k\r"));
  ASSERT_TRUE(run.shows(">look")) << run.seen;
  int status = run.end_with_escape();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 27);
}

// A shell's line-editing keys at a terminal, each made of the EDIT's own
// keys; Up and Down go through the lines entered this session. Each case is
// typed on a fresh run and the last line echoed is compared.
TEST(ConsoleTerminal, TerminalHabitsEditTheLine) {
  struct Case {
    const char* what;
    std::string keys;
    std::string echoed;  // the last line entered, as echoed
  };
  const std::string home = "\x01", end = "\x05", left = "\x1b[D", right = "\x1b[C";
  const std::string up = "\x1b[A", down = "\x1b[B";
  const std::vector<Case> cases = {
      {"Ctrl-A to the start", "look" + home + "x\r", ">xlook"},
      {"Ctrl-E to the end", "look" + home + end + "!\r", ">look!"},
      {"Ctrl-U to the line's start", "go north" + left + left + "\x15\r", ">th"},
      {"Ctrl-U at the start deletes nothing", "ab" + home + "\x15\r", ">ab"},
      {"Ctrl-K to the line's end", "go north" + home + right + right + right + "\x0b\r", ">go "},
      {"Ctrl-W the word before the caret", "go north\x17south\r", ">go south"},
      {"Ctrl-W at the start deletes nothing", "ab" + home + "\x17\r", ">ab"},
      {"Ctrl+Left by words", "go north\x1b[1;5Dx\r", ">go xnorth"},
      {"Ctrl+Right by words", "go north" + home + "\x1b[1;5Cx\r", ">go xnorth"},
      {"Ctrl-D on a line deletes forward", "ab" + home + "\x04\r", ">b"},
      {"Ctrl-S and Ctrl-Q are keys, not flow control", "a\x13\x11" "b\r", ">ab"},
      {"Up brings the last line back", "one\rtwo\r" + up + "!\r", ">two!"},
      {"Up on the oldest stays", "one\rtwo\r" + up + up + up + "!\r", ">one!"},
      {"Down goes back to the line being typed",
       "one\rtwo\rdr" + up + up + down + down + "y\r", ">dry"},
  };
  for (const Case& c : cases) {
    TerminalRun run;
    if (!run.start_echo()) GTEST_SKIP() << no_terminal();
    ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
    ASSERT_TRUE(run.type(c.keys));
    // Escape once the line has come: its echo is then the last.
    EXPECT_TRUE(run.shows(c.echoed + "\r\n")) << c.what << ": " << run.seen;
    run.end_with_escape();
    size_t last = run.seen.rfind('>');
    ASSERT_NE(last, std::string::npos) << c.what;
    EXPECT_EQ(run.seen.substr(last, c.echoed.size() + 2), c.echoed + "\r\n") << c.what;
  }
}

// Ctrl-D on an empty line closes the game as Ctrl-C does; Ctrl-L clears the
// screen and draws the line again.
TEST(ConsoleTerminal, CtrlDOnAnEmptyLineClosesAndCtrlLRedraws) {
  TerminalRun run;
  if (!run.start_echo()) GTEST_SKIP() << no_terminal();
  ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
  ASSERT_TRUE(run.type("ab\x0c"));
  ASSERT_TRUE(run.shows("\x1b[H\x1b[2J")) << run.seen;  // xterm's clear
  size_t cleared = run.seen.find("\x1b[H\x1b[2J");
  ASSERT_TRUE(run.shows("ab", cleared)) << run.seen.substr(cleared);
  ASSERT_TRUE(run.type("\x7f\x7f\x04"));
  ASSERT_TRUE(run.shows("closed")) << run.seen;
  ASSERT_TRUE(run.shows("bye")) << run.seen;
  run.wait_for_canonical_mode();
  ASSERT_TRUE(run.type("\r"));
  int status = run.wait();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// At a terminal the game's lines are soft-wrapped at its width by the
// output box's rule (the break at the last blank that fits, the blank
// dropped), and a resize counts for what comes after it.
TEST(ConsoleTerminal, TheGamesLinesWrapAtWordsAtTheTerminalsWidth) {
  TerminalRun run;
  if (!run.start_echo()) GTEST_SKIP() << no_terminal();
  ASSERT_TRUE(run.shows("cmd=[--console]")) << run.seen;
  const std::string line = "the quick brown fox jumps over the lazy dog again";
  struct Case {
    int width;
    std::string shown;  // the echo as the terminal gets it
  };
  for (const Case& c : {Case{40, ">the quick brown fox jumps over the lazy\r\ndog again\r\n"},
                        Case{25, ">the quick brown fox\r\njumps over the lazy dog\r\nagain\r\n"},
                        Case{80, ">" + line + "\r\n"}}) {
    ASSERT_TRUE(run.resize(c.width));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // SIGWINCH taken
    size_t from = run.seen.size();
    ASSERT_TRUE(run.type(line));
    ASSERT_TRUE(run.type("\r"));
    EXPECT_TRUE(run.shows(c.shown, from)) << c.width << ": " << run.seen.substr(from);
  }
  run.end_with_escape();
}

// A standard output whose reader goes away (`vorlindar --console | head`):
// the program ends by SIGPIPE with the typed line erased and the cursor at
// the start of a line of its own, the terminal's modes given back.
TEST(ConsoleTerminal, AReaderGoneLeavesTheCursorOnAFreshLine) {
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);  // the program holds no read end of its own
  TerminalRun run;
  if (!run.start_echo("--console", out[1])) GTEST_SKIP() << no_terminal();
  close(out[1]);
  std::string piped;
  ASSERT_TRUE(read_until(out[0], piped, "cmd=[--console]\n")) << piped;
  close(out[0]);
  ASSERT_TRUE(run.type("ab"));
  ASSERT_TRUE(run.shows("\x1b[Jab")) << run.seen;
  // Enter, then Escape: the program's flush at the end meets the closed pipe.
  ASSERT_TRUE(run.type("\r\x1b"));
  int status = run.wait(60);
  run.shows("\x01");  // whatever is left (the terminal's end comes first)
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  size_t typed = run.seen.rfind("ab");
  EXPECT_NE(run.seen.find("\r\x1b[J", typed), std::string::npos) << run.seen;
}

}  // namespace
