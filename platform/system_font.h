// The font of an EDIT that never got WM_SETFONT: the system font, which is
// proportional. Its figures are measured, not chosen: tools/system-font/
// measure.sh runs measure_system_font.cpp under Wine (8.0, with the
// fonts-liberation package the build installs), which selects the stock
// SYSTEM_FONT into an EDIT's device context and takes each character's
// advance twice, with GetCharWidth32A and GetTextExtentPoint32A (they agree),
// and the cell height and ascent from GetTextMetricsA. Its face there is
// Liberation Sans; front ends draw the text in a sans font placed at these
// advances, so that the caret and the width limit are the system's.
#pragma once

namespace platform {

// face "Liberation Sans", tmHeight 16, tmAscent 13, tmAveCharWidth 7, tmMaxCharWidth 13
inline constexpr int kSystemFontHeight = 16;
inline constexpr int kSystemFontAscent = 13;
inline constexpr int kSystemFontAveCharWidth = 7;
// clang-format off
inline constexpr unsigned char kSystemFontWidths[256] = {
      4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,
      4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,   4,
      4,   4,   6,   7,   7,  10,   8,   3,   4,   4,   4,   7,   4,   4,   4,   4,
      7,   7,   7,   7,   7,   7,   7,   7,   7,   7,   4,   4,   7,   7,   7,   7,
     11,   8,   8,   8,   8,   7,   7,   9,   8,   4,   7,   8,   7,  10,   8,   9,
      7,   9,   8,   7,   7,   8,   7,  11,   7,   7,   7,   4,   4,   4,   7,   7,
      4,   7,   7,   7,   7,   7,   4,   7,   7,   4,   4,   7,   4,  10,   7,   7,
      7,   7,   4,   7,   4,   7,   7,   9,   7,   7,   6,   4,   4,   4,   7,   4,
      7,   4,   4,   7,   6,  11,   7,   7,   4,  11,   7,   4,  11,   4,   7,   4,
      4,   4,   4,   6,   6,   4,   7,  11,   4,  11,   7,   4,  11,   4,   6,   7,
      4,   4,   7,   7,   7,   7,   4,   7,   4,   8,   4,   7,   7,   4,   8,   7,
      5,   7,   4,   4,   4,   7,   7,   4,   4,   4,   4,   7,  10,  10,  10,   7,
      8,   8,   8,   8,   8,   8,  11,   8,   7,   7,   7,   7,   4,   4,   4,   4,
      8,   8,   9,   9,   9,   9,   9,   7,   9,   8,   8,   8,   8,   7,   7,   7,
      7,   7,   7,   7,   7,   7,  10,   7,   7,   7,   7,   7,   4,   4,   4,   4,
      7,   7,   7,   7,   7,   7,   7,   7,   7,   7,   7,   7,   7,   7,   7,   7,
};
// clang-format on

}  // namespace platform
