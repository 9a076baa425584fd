// Drawing: the system's colours, fonts that fit the core's cells, and each
// window as the core says it is, only the lines that changed.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/code_page.h"
#include "platform/standard_output.h"
#include "platform/system_font.h"
#include "platform/x11/x11.h"

namespace platform::x11 {
namespace {

struct Rgb {
  unsigned short r, g, b;
};

constexpr Rgb kWindowRgb{0xFFFF, 0xFFFF, 0xFFFF};      // COLOR_WINDOW
constexpr Rgb kFaceRgb{0xF0F0, 0xF0F0, 0xF0F0};        // COLOR_3DFACE: read-only boxes
constexpr Rgb kTextRgb{0x0000, 0x0000, 0x0000};        // COLOR_WINDOWTEXT
constexpr Rgb kFrameRgb{0x0000, 0x0000, 0x0000};       // COLOR_WINDOWFRAME: WS_BORDER
constexpr Rgb kShadowRgb{0xA0A0, 0xA0A0, 0xA0A0};      // COLOR_3DSHADOW
constexpr Rgb kDarkShadowRgb{0x6969, 0x6969, 0x6969};  // COLOR_3DDKSHADOW
constexpr Rgb kLightRgb{0xE3E3, 0xE3E3, 0xE3E3};       // COLOR_3DLIGHT
constexpr Rgb kHighlightRgb{0x0000, 0x7878, 0xD7D7};   // COLOR_HIGHLIGHT
constexpr Rgb kHighlightTextRgb{0xFFFF, 0xFFFF, 0xFFFF};
constexpr Rgb kTrackRgb{0xF0F0, 0xF0F0, 0xF0F0};  // scroll bar track
constexpr Rgb kThumbRgb{0xCDCD, 0xCDCD, 0xCDCD};
constexpr Rgb kThumbActiveRgb{0xA6A6, 0xA6A6, 0xA6A6};
constexpr Rgb kArrowRgb{0x6060, 0x6060, 0x6060};
constexpr Rgb kArrowDisabledRgb{0xBFBF, 0xBFBF, 0xBFBF};
constexpr Rgb kButtonRgb{0xE1E1, 0xE1E1, 0xE1E1};
constexpr Rgb kButtonEdgeRgb{0x0000, 0x7878, 0xD7D7};
constexpr Rgb kErrorRgb{0xE8E8, 0x1111, 0x2323};
constexpr Rgb kGrayTextRgb{0x6D6D, 0x6D6D, 0x6D6D};  // COLOR_GRAYTEXT: greyed menu items

constexpr Rgb kPalette[kColorCount] = {
    kWindowRgb, kFaceRgb,          kTextRgb,          kFrameRgb,      kShadowRgb, kDarkShadowRgb,
    kLightRgb,  kHighlightRgb,     kHighlightTextRgb, kTrackRgb,      kThumbRgb,  kThumbActiveRgb,
    kArrowRgb,  kArrowDisabledRgb, kButtonRgb,        kButtonEdgeRgb, kErrorRgb,  kGrayTextRgb};

XftFont* open_font(const char* family, double pixel_size, int weight, bool italic) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddDouble(p, FC_PIXEL_SIZE, pixel_size);
  FcPatternAddInteger(p, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcResult result;
  FcPattern* match = XftFontMatch(driver.dpy, driver.screen, p, &result);
  FcPatternDestroy(p);
  if (!match) return nullptr;
  return XftFontOpenPattern(driver.dpy, match);  // takes the pattern
}

}  // namespace

void allocate_colors() {
  for (int i = 0; i < kColorCount; ++i) {
    XRenderColor c{kPalette[i].r, kPalette[i].g, kPalette[i].b, 0xFFFF};
    XftColorAllocValue(driver.dpy, driver.visual, driver.colormap, &c, &driver.colors[i]);
  }
}

namespace {

// The sizes open_fitting chooses among, in pixels.
constexpr double kSizeStep = 0.5;
constexpr double kSmallestSize = 4.0;

// Said once per run: with no font at all the boxes stay empty, and the
// player would otherwise see a window that shows nothing without a word why.
void warn_no_font(const char* family) {
  static bool warned = false;
  if (warned) return;
  warned = true;
  std::fprintf(stderr,
               "%s: no font found for \"%s\" (fontconfig has none that opens): the window's "
               "text is not drawn\n",
               message_prefix(), family);
}

}  // namespace

namespace {

// The largest size of the face, in steps of half a pixel from `first` down,
// whose `probe` character's advance and whose line fit `box`; the smallest
// size when none fits. A face's advance and height grow nearly in proportion
// to its size, so the size the first font opened gives is scaled to the box
// and only the steps next to that guess are opened (two or three fonts where
// stepping down one size after another took up to sixteen). Null when the
// face opens at no size.
XftFont* open_fitting(const char* family, double first, FontMetrics box, unsigned char probe,
                      int weight, bool italic) {
  auto advance = [&](XftFont* f) {
    XGlyphInfo gi;
    XftTextExtents8(driver.dpy, f, &probe, 1, &gi);
    return static_cast<int>(gi.xOff);
  };
  auto fits = [&](XftFont* f) {
    return advance(f) <= box.char_width && f->ascent + f->descent <= box.line_height;
  };
  first = std::max(first, kSmallestSize);
  XftFont* f = open_font(family, first, weight, italic);
  if (!f || fits(f)) return f;
  const double scale =
      std::min(static_cast<double>(box.char_width) / std::max(1, advance(f)),
               static_cast<double>(box.line_height) / std::max(1, f->ascent + f->descent));
  double size = std::floor(first * scale / kSizeStep) * kSizeStep;
  size = std::clamp(size, kSmallestSize, std::max(kSmallestSize, first - kSizeStep));
  XftFontClose(driver.dpy, f);
  f = open_font(family, size, weight, italic);
  // Up while the next step still fits, down while this one does not.
  while (f && fits(f) && size + kSizeStep < first) {
    XftFont* larger = open_font(family, size + kSizeStep, weight, italic);
    if (!larger || !fits(larger)) {
      if (larger) XftFontClose(driver.dpy, larger);
      break;
    }
    XftFontClose(driver.dpy, f);
    f = larger;
    size += kSizeStep;
  }
  while (f && !fits(f) && size - kSizeStep >= kSmallestSize) {
    XftFontClose(driver.dpy, f);
    size -= kSizeStep;
    f = open_font(family, size, weight, italic);
  }
  return f;
}

}  // namespace

// The face at the largest size whose glyphs fit the cell, from the cell's
// height down.
Font load_font(const char* family, FontMetrics cell, int weight, bool italic) {
  Font out;
  out.cell = cell;
  out.xft = open_fitting(family, cell.line_height, cell, 'M', weight, italic);
  if (!out.xft) {
    warn_no_font(family);
    return out;
  }
  int room = cell.line_height - (out.xft->ascent + out.xft->descent);
  out.baseline = std::max(0, room / 2) + out.xft->ascent;
  return out;
}

// The system's face for it, at the largest size whose glyphs fit its
// advances (its widest letter, W) and whose lines fit its height; the
// baseline is its measured ascent.
Font load_system_font() {
  Font out;
  out.cell = font_metrics(nullptr);
  out.xft = open_fitting("Liberation Sans", kSystemFontHeight,
                         FontMetrics{kSystemFontWidths['W'], kSystemFontHeight}, 'W', 0, false);
  out.baseline = kSystemFontAscent;
  return out;
}

// Opened at its first use (menus, message boxes, a face that does not
// open): the window is mapped without waiting for it.
const Font& default_font() {
  if (!driver.default_font_opened) {
    driver.default_font_opened = true;
    driver.default_font =
        load_font("monospace", FontMetrics{kDefaultCharWidth, kDefaultLineHeight}, 0, false);
  }
  return driver.default_font;
}

namespace {
// Where each character of a box's row starts, and where the row ends (one
// more than its characters): at the advances the core lays the box out by,
// whatever face draws them.
std::vector<int> row_offsets(HFONT handle, std::string_view text) {
  std::vector<int> xs(text.size() + 1, 0);
  for (size_t i = 0; i < text.size(); ++i)
    xs[i + 1] = xs[i] + font_char_advance(handle, static_cast<unsigned char>(text[i]));
  return xs;
}

// The face that draws a box's font. A handle the core holds no request for
// is the system font to it (font_info is null), and so is it here.
const Font& font_for(HFONT handle) {
  const FontInfo* info = font_info(handle);
  if (!info) return driver.system_font.xft ? driver.system_font : default_font();
  auto it = driver.fonts.find(handle);
  if (it != driver.fonts.end()) return it->second;
  const char* face = info->face[0] ? info->face : "monospace";
  Font f = load_font(face, font_metrics(handle), info->weight, info->italic);
  if (!f.xft) f = default_font();
  f.cell = font_metrics(handle);
  return driver.fonts.emplace(handle, f).first->second;
}

// One line of an EDIT's text area at (x, y), with its selection and caret:
// in the face `font`, at the advances and line height of the box's `handle`.
void draw_line(XWin& w, const Font& font, HFONT handle, ColorId background, int x, int y, int width,
               const ShownRow& line) {
  const int lh = font_metrics(handle).line_height;
  const std::vector<int> xs = row_offsets(handle, line.text);
  auto at = [&](long column) {
    return x +
           xs[static_cast<size_t>(std::clamp<long>(column, 0, static_cast<long>(xs.size()) - 1))];
  };
  ++driver.counts.lines;
  fill(w, background, x, y, width, lh);
  if (line.sel_from >= 0 && line.sel_to > line.sel_from) {
    int sx = at(line.sel_from);
    int sw = at(line.sel_to) - sx;
    fill(w, kHighlight, sx, y, std::min(sw, x + width - sx), lh);
  }
  // Text outside the selection, then the selected part in its own colour.
  std::string plain = line.text, picked(line.text.size(), ' ');
  for (long i = std::max(0L, line.sel_from); i < std::min<long>(line.sel_to, plain.size()); ++i) {
    picked[static_cast<size_t>(i)] = plain[static_cast<size_t>(i)];
    plain[static_cast<size_t>(i)] = ' ';
  }
  draw_glyphs(w.draw, font.xft, kText, x, y + font.baseline, plain, xs);
  if (line.sel_to > line.sel_from)
    draw_glyphs(w.draw, font.xft, kHighlightText, x, y + font.baseline, picked, xs);
  if (line.caret >= 0) {
    int cx = at(line.caret);
    if (cx < x + width) fill(w, kText, cx, y, 1, lh);
  }
}

// The box's formatting rectangle, inside the frame this front end draws.
Rect text_area(HWND hwnd, const XWin& w, int frame, bool bar) {
  Rect r = edit_text_rect(hwnd);
  r.x = std::max(r.x, frame);
  r.y = std::max(r.y, frame);
  r.width = std::max(0, std::min(r.width, w.width - frame - (bar ? kScrollBarPx : 0) - r.x));
  return r;
}

void draw_scroll_arrow(XWin& w, int x, int y, int size, bool up, bool enabled) {
  ColorId c = enabled ? kArrow : kArrowDisabled;
  int cx = x + size / 2, cy = y + size / 2;
  for (int i = 0; i < 4; ++i) {
    int row = up ? cy - 2 + i : cy + 1 - i;
    fill(w, c, cx - i, row, 2 * i + 1, 1);
  }
}

void draw_scroll_bar(XWin& w, const ScrollBarInfo& b) {
  ++driver.counts.scroll_bars;
  fill(w, kTrack, b.x, b.top, kScrollBarPx, b.bottom - b.top);
  bool enabled = b.thumb_length > 0;
  draw_scroll_arrow(w, b.x, b.top, kScrollBarPx, true, enabled);
  draw_scroll_arrow(w, b.x, b.track_bottom, kScrollBarPx, false, enabled);
  if (enabled) {
    bool active = b.pressed == ScrollBarPart::Thumb;
    fill(w, active ? kThumbActive : kThumb, b.x + 1, b.thumb_top, kScrollBarPx - 2, b.thumb_length);
  }
}

// An EDIT, one-line or multi-line: its background and frame when drawn whole,
// the rows that changed (a one-line box's one row at the top of its text
// area, as the system's box puts it) and its scroll bar when it changed.
void draw_edit(HWND hwnd, XWin& w, bool whole) {
  const HFONT handle = window_font(hwnd);
  const Font& font = font_for(handle);
  const int line_height = font_metrics(handle).line_height;
  const bool read_only = window_style(hwnd) & ES_READONLY;
  const ColorId background = read_only ? kFace : kWindow;
  const int f = window_frame_px(hwnd);
  const ScrollBarInfo bar = edit_scroll_bar(hwnd);  // read once a draw
  const int area = w.width - 2 * f - (bar.shown ? kScrollBarPx : 0);
  const Rect text = text_area(hwnd, w, f, bar.shown);
  if (fit_shown_rows(hwnd, w.shown)) whole = true;
  if (whole) {
    fill(w, background, f, f, area, w.height - 2 * f);
    if (window_style(hwnd) & WS_BORDER) frame_rect(w, kFrame, 0, 0, w.width, w.height);
  }
  update_shown_rows(hwnd, w.shown, whole, [&](int row, const ShownRow& line) {
    draw_line(w, font, handle, background, text.x, text.y + row * line_height, text.width, line);
  });
  if (bar.shown && update_shown_scroll_bar(hwnd, w.shown, bar, whole)) draw_scroll_bar(w, bar);
}

void draw_plain(HWND hwnd, XWin& w, bool whole) {
  if (!whole) return;
  fill(w, kWindow, 0, 0, w.width, w.height);
  if (window_ex_style(hwnd) & WS_EX_CLIENTEDGE) {
    // Sunken: shadow and dark shadow at top and left, light at bottom and right.
    fill(w, kShadow, 0, 0, w.width, 1);
    fill(w, kShadow, 0, 0, 1, w.height);
    fill(w, kDarkShadow, 1, 1, w.width - 2, 1);
    fill(w, kDarkShadow, 1, 1, 1, w.height - 2);
    fill(w, kWindow, 0, w.height - 1, w.width, 1);
    fill(w, kWindow, w.width - 1, 0, 1, w.height);
    fill(w, kLight, 1, w.height - 2, w.width - 2, 1);
    fill(w, kLight, w.width - 2, 1, 1, w.height - 2);
  } else if (window_style(hwnd) & WS_BORDER) {
    frame_rect(w, kFrame, 0, 0, w.width, w.height);
  }
}

}  // namespace

void close_fonts() {
  // Xft keeps closed fonts for reuse and frees them from its own hook when
  // the display closes, after XRender's hook has run: freeing their glyph
  // sets then makes XRender record the dying display anew, and a later
  // connection given the same address in this process would talk through
  // that record's freed extension codes. Keeping no closed font makes every
  // close below free its font while the display is whole.
  FcPattern* keep_none = FcPatternCreate();
  FcPatternAddInteger(keep_none, XFT_MAX_UNREF_FONTS, 0);
  XftDefaultSet(driver.dpy, keep_none);  // takes the pattern
  for (auto& [handle, f] : driver.fonts)
    if (f.xft && f.xft != driver.default_font.xft) XftFontClose(driver.dpy, f.xft);
  if (driver.default_font.xft) XftFontClose(driver.dpy, driver.default_font.xft);
  if (driver.dialog_font) XftFontClose(driver.dpy, driver.dialog_font);
  if (driver.system_font.xft) XftFontClose(driver.dpy, driver.system_font.xft);
}

void fill(XWin& w, ColorId c, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  XftDrawRect(w.draw, &driver.colors[c], x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
}

void frame_rect(XWin& w, ColorId c, int x, int y, int width, int height) {
  fill(w, c, x, y, width, 1);
  fill(w, c, x, y + height - 1, width, 1);
  fill(w, c, x, y, 1, height);
  fill(w, c, x + width - 1, y, 1, height);
}

namespace {

// Windows' message boxes write in the message font, Segoe UI at 9 points:
// 12 pixels at the 96 dots per inch of a desktop. Its metric-compatible
// stand-ins are not free; Liberation Sans and DejaVu Sans are the sans faces
// a Linux desktop has.
constexpr double kDialogFontPx = 12.0;
const char* const kDialogFaces[] = {"Liberation Sans", "DejaVu Sans", "sans-serif"};

std::vector<FcChar32> unicode_of(std::string_view text) {
  std::vector<FcChar32> out;
  out.reserve(text.size());
  for (char c : text) out.push_back(unicode_of_byte(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

XftFont* dialog_font() {
  if (driver.dialog_font) return driver.dialog_font;
  FcPattern* p = FcPatternCreate();
  for (const char* face : kDialogFaces)
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  FcPatternAddDouble(p, FC_PIXEL_SIZE, kDialogFontPx);
  FcResult result;
  FcPattern* match = XftFontMatch(driver.dpy, driver.screen, p, &result);
  FcPatternDestroy(p);
  if (match) driver.dialog_font = XftFontOpenPattern(driver.dpy, match);  // takes the pattern
  return driver.dialog_font;
}

int text_width(XftFont* font, std::string_view text) {
  if (!font || text.empty()) return 0;
  std::vector<FcChar32> ucs = unicode_of(text);
  XGlyphInfo extents;
  XftTextExtents32(driver.dpy, font, ucs.data(), static_cast<int>(ucs.size()), &extents);
  return extents.xOff;
}

void draw_text(XftDraw* draw, XftFont* font, ColorId color, int x, int baseline,
               std::string_view text) {
  if (!font || text.empty()) return;
  std::vector<FcChar32> ucs = unicode_of(text);
  XftDrawString32(draw, &driver.colors[color], font, x, baseline, ucs.data(),
                  static_cast<int>(ucs.size()));
}

void draw_glyphs(XftDraw* draw, XftFont* font, ColorId color, int x, int baseline,
                 std::string_view text, const std::vector<int>& xs) {
  if (!font || text.empty()) return;
  std::vector<XftCharSpec> specs;
  specs.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned int ucs = unicode_of_byte(static_cast<unsigned char>(text[i]));
    if (is_control_char(ucs) || ucs == ' ') continue;
    specs.push_back(XftCharSpec{ucs, static_cast<short>(x + xs[i]), static_cast<short>(baseline)});
  }
  if (!specs.empty())
    XftDrawCharSpec(draw, &driver.colors[color], font, specs.data(),
                    static_cast<int>(specs.size()));
}

void draw_cells(XftDraw* draw, const Font& font, ColorId color, int x, int baseline,
                std::string_view text) {
  std::vector<int> xs(text.size() + 1);
  for (size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<int>(i) * font.cell.char_width;
  draw_glyphs(draw, font.xft, color, x, baseline, text, xs);
}

namespace {

// A marked window where it shows; a hidden one (or one gone from the
// server) keeps its mark for when it shows again.
bool draw_window(HWND hwnd, Repaint how) {
  XWin* w = rec(hwnd);
  if (!w || w->gone || !w->draw || !window_visible(hwnd)) return false;
  const bool whole = how == Repaint::Whole;
  if (whole) ++driver.counts.frames;
  if (w->top_level && window_text(hwnd) != w->title) {
    w->title = window_text(hwnd);
    set_title(w->xid, w->title);
  }
  if (is_edit(hwnd))
    draw_edit(hwnd, *w, whole);
  else
    draw_plain(hwnd, *w, whole);
  return true;
}

}  // namespace

void draw_dirty() {
  if (!usable() || !draw_marked_windows(draw_window)) return;
  XFlush(driver.dpy);
  ++driver.counts.flushes;
}

}  // namespace platform::x11
