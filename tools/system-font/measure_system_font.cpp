// Measures the font an EDIT uses when no WM_SETFONT gave it one (the stock
// SYSTEM_FONT) on the system it runs on, and prints it as the table that
// platform/system_font.h holds: the cell height, the ascent, the
// average width and the advance of each of the 256 characters of code page 1252.
//
// Built for Windows and run under Wine (tools/system-font/measure.sh); each
// advance is taken twice, by GetCharWidth32A and by GetTextExtentPoint32A of
// the one character, and the program fails where the two disagree. The EDIT's
// own device context is the one measured, so the figures are the ones the
// control lays its text out with.
#include <windows.h>

#include <stdio.h>

int main() {
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  if (!edit) return 2;
  HDC dc = GetDC(edit);
  HGDIOBJ font = GetStockObject(SYSTEM_FONT);
  if (reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)) != nullptr) return 3;
  SelectObject(dc, font);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  char face[64] = {};
  GetTextFaceA(dc, sizeof face, face);
  INT widths[256];
  if (!GetCharWidth32A(dc, 0, 255, widths)) return 4;
  printf("// face \"%s\", tmHeight %ld, tmAscent %ld, tmAveCharWidth %ld, tmMaxCharWidth %ld\n",
         face, tm.tmHeight, tm.tmAscent, tm.tmAveCharWidth, tm.tmMaxCharWidth);
  printf("inline constexpr int kSystemFontHeight = %ld;\n", tm.tmHeight);
  printf("inline constexpr int kSystemFontAscent = %ld;\n", tm.tmAscent);
  printf("inline constexpr int kSystemFontAveCharWidth = %ld;\n", tm.tmAveCharWidth);
  printf("// clang-format off\n");
  printf("inline constexpr unsigned char kSystemFontWidths[256] = {\n");
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    SIZE size;
    if (!GetTextExtentPoint32A(dc, &ch, 1, &size)) return 5;
    if (size.cx != widths[c]) {
      fprintf(stderr, "character %d: GetCharWidth32A %d, GetTextExtentPoint32A %ld\n", c, widths[c],
              size.cx);
      return 6;
    }
    printf("%s%3d,%s", c % 16 == 0 ? "    " : "", widths[c], c % 16 == 15 ? "\n" : " ");
  }
  printf("};\n// clang-format on\n");
  ReleaseDC(edit, dc);
  DestroyWindow(edit);
  return 0;
}
