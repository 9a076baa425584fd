// The X selections: what the EDIT controls copy is served as CLIPBOARD, what
// the player selects as PRIMARY, from a window of ours that is never mapped,
// as TARGETS, UTF8_STRING, STRING and TEXT with "\n" line ends, until another
// client takes them. Pastes from other clients are asked for with
// XConvertSelection (UTF8_STRING, then STRING) and reach the EDIT through the
// queue when the answer comes, behind the input that came before it. INCR
// transfers are refused: no line the game reads is that long, so a huge paste
// pastes nothing, and the next paste is asked into a property of its own.
// What other clients send is read bounded (kMaxReadBytes) and decoded
// defensively; the core cuts a paste to its own bound.
#include <X11/Xatom.h>

#include <algorithm>
#include <string>

#include "platform/code_page.h"
#include "platform/x11/x11.h"

namespace platform::x11 {
namespace {

// The most of another client's selection we read: the UTF-8 of the most the
// core takes of a paste (a character of the code page is at most 3 bytes).
constexpr long kMaxReadBytes = static_cast<long>(kMaxPasteBytes) * 3;

// Which of ours a selection atom is: selection_index's slot, -1 for neither.
int slot_of_atom(Atom selection) {
  if (selection == driver.clipboard) return static_cast<int>(selection_index(Selection::Clipboard));
  if (selection == XA_PRIMARY) return static_cast<int>(selection_index(Selection::Primary));
  return -1;
}

Atom atom_of(Selection which) {
  return which == Selection::Clipboard ? driver.clipboard : XA_PRIMARY;
}

// STRING is Latin-1: the code page's own characters of 0x80-0x9F have no
// place in it and become '?'.
std::string latin1_of(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b < 0xA0) c = '?';
  }
  return out;
}

// Latin-1 in the code page: its C1 controls (0x80-0x9F) are no characters.
std::string code_page_of_latin1(const unsigned char* s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i)
    if (s[i] < 0x80 || s[i] >= 0xA0) out += static_cast<char>(s[i]);
  return out;
}

// The largest property one request can carry on this connection.
size_t max_property_bytes() {
  long units = XExtendedMaxRequestSize(driver.dpy);
  if (units == 0) units = XMaxRequestSize(driver.dpy);
  return static_cast<size_t>(std::max(0L, units * 4 - 1024));
}

}  // namespace

void set_selection(Selection which, std::string_view text) {
  if (!usable() || !driver.selection_window) return;
  size_t i = selection_index(which);
  driver.owned[i].assign(text);
  Atom sel = atom_of(which);
  XSetSelectionOwner(driver.dpy, sel, driver.selection_window, driver.last_time);
  driver.owns[i] = XGetSelectionOwner(driver.dpy, sel) == driver.selection_window;
  if (!driver.owns[i]) driver.owned[i].clear();
}

// Another client asks for one of our selections (ICCCM 2.2).
void answer_selection_request(const XSelectionRequestEvent& r) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = driver.dpy;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  reply.xselection.property = None;
  // Clients of an old convention name no property: the target is used.
  Atom property = r.property == None ? r.target : r.property;
  int i = slot_of_atom(r.selection);
  if (i >= 0 && driver.owns[i] && r.owner == driver.selection_window) {
    if (r.target == driver.targets) {
      Atom list[] = {driver.targets, driver.utf8_string, XA_STRING, driver.text_atom};
      XChangeProperty(driver.dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list), 4);
      reply.xselection.property = property;
    } else if (r.target == driver.utf8_string || r.target == XA_STRING ||
               r.target == driver.text_atom) {
      bool utf8 = r.target == driver.utf8_string;
      std::string data = utf8 ? utf8_of_code_page(driver.owned[i]) : latin1_of(driver.owned[i]);
      // Too big for one property: refused rather than sent in INCR pieces.
      if (data.size() <= max_property_bytes()) {
        XChangeProperty(driver.dpy, r.requestor, property, utf8 ? driver.utf8_string : XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
        reply.xselection.property = property;
      }
    }
  }
  XSendEvent(driver.dpy, r.requestor, False, NoEventMask, &reply);
  XFlush(driver.dpy);
}

void on_selection_clear(const XSelectionClearEvent& e) {
  int i = slot_of_atom(e.selection);
  if (i < 0 || e.window != driver.selection_window) return;
  driver.owns[i] = false;
  driver.owned[i].clear();
}

// Our own text is pasted at once; another client's when it answers, through
// the queue, so that it comes behind the input that came before it.
void request_paste(HWND target, Selection which) {
  size_t i = selection_index(which);
  if (driver.owns[i]) {
    if (!driver.owned[i].empty()) post_paste(target, std::string(driver.owned[i]));
    return;
  }
  if (!usable() || !driver.selection_window) return;
  Atom sel = atom_of(which);
  if (XGetSelectionOwner(driver.dpy, sel) == 0) return;  // nothing to paste
  driver.paste_target = target;
  driver.paste_selection = sel;
  driver.paste_asked = driver.utf8_string;
  XDeleteProperty(driver.dpy, driver.selection_window, driver.paste_property);
  XConvertSelection(driver.dpy, sel, driver.utf8_string, driver.paste_property,
                    driver.selection_window, driver.last_time);
  XFlush(driver.dpy);
}

void on_selection_notify(const XSelectionEvent& e) {
  if (!driver.paste_target || e.requestor != driver.selection_window ||
      e.selection != driver.paste_selection)
    return;
  // An answer written into a property given up earlier is not this one's.
  if (e.property != None && e.property != driver.paste_property) return;
  HWND target = driver.paste_target;
  if (e.property == None) {
    // The owner has no UTF-8: ask for Latin-1 once; then there is nothing.
    if (driver.paste_asked == driver.utf8_string) {
      driver.paste_asked = XA_STRING;
      XConvertSelection(driver.dpy, driver.paste_selection, XA_STRING, driver.paste_property,
                        driver.selection_window, driver.last_time);
      XFlush(driver.dpy);
      return;
    }
    driver.paste_target = nullptr;
    return;
  }
  driver.paste_target = nullptr;
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  int status =
      XGetWindowProperty(driver.dpy, driver.selection_window, e.property, 0, kMaxReadBytes / 4,
                         False, AnyPropertyType, &type, &format, &n, &after, &data);
  std::string text;
  if (status == Success && data && format == 8) {
    if (type == driver.utf8_string)
      text = code_page_of_utf8(std::string_view(reinterpret_cast<const char*>(data), n));
    else if (type == XA_STRING)
      text = code_page_of_latin1(data, n);
    // INCR (a transfer in pieces) and unknown types paste nothing.
  }
  if (data) XFree(data);
  if (status == Success && type == driver.incr) {
    // Deleting the property would ask its owner for the first piece, and the
    // owner would go on writing pieces into it whenever a later paste
    // cleared it: the property stays with the refused transfer, and later
    // pastes are asked into one of their own.
    std::string name = "VORLINDAR_PASTE_" + std::to_string(++driver.paste_properties_given_up);
    driver.paste_property = XInternAtom(driver.dpy, name.c_str(), False);
  } else {
    XDeleteProperty(driver.dpy, driver.selection_window, e.property);
  }
  XFlush(driver.dpy);
  if (!text.empty()) post_paste(target, text);
}

bool clipboard_has_text() {
  return driver.owns[selection_index(Selection::Clipboard)] ||
         (usable() && XGetSelectionOwner(driver.dpy, driver.clipboard) != 0);
}

}  // namespace platform::x11
