#include "common/error.h"

#include <cstdio>

#include "common/console_writer.h"
#include "platform/win32.h"

void error(const char* description, const char* path, int line) {
  fprintf(stderr, "\n\n   ----------------------------------------\n");
  fprintf(stderr, "   Error!\n");
  fprintf(stderr, "   Description:  %s\n", description);
  fprintf(stderr, "   File:  %s\n", path);
  fprintf(stderr, "   Line:  %d\n", line);
  fprintf(stderr, "   ----------------------------------------\n\n");
}

void win_error(const char* description, const char* path, int line) {
  const DWORD code = GetLastError();
  LPSTR system_text = nullptr;
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<LPSTR>(&system_text), 0, nullptr);

  // The line shown is one less than the line passed; computed unsigned so that
  // the smallest int does not overflow.
  const int shown_line = static_cast<int>(static_cast<unsigned>(line) - 1u);
  char text[kWinErrorTextSize];
  snprintf(text, sizeof text,
           "--Description--\nerror %d: %s\n\n--Microsoft\xAE Description--\n%s\n\nFILE: "
           "%s\nLINE: %d\n",
           static_cast<int>(code), description,
           system_text != nullptr ? system_text : kWinErrorNoSystemText, path, shown_line);
  // The box shows what has been written so far while the report is up.
  flush_output();
  MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR | MB_TOPMOST);
  if (system_text != nullptr) LocalFree(system_text);
}
