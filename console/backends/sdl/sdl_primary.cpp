// The selection's protocol as the X conventions have it for text: the targets asked about
// (TARGETS), the text as UTF-8 (UTF8_STRING, TEXT) or Latin-1 (STRING); a requestor of old that
// names no property gets the target's. Text too large for one request is refused, not sent in
// pieces: a screen's text is far below that.
#include "console/backends/sdl/sdl_primary.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <cstdint>
#include <vector>

namespace zavo {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct XWindowOf {
  Display* display = nullptr;
  ::Window window = 0;
};

XWindowOf xWindowOf(SDL_Window* window) {
  if (!window) return {};
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

Atom atom(Display* display, const char* name) {
  return XInternAtom(display, name, False);
}

// The property the owner's answer is put in, on the window.
constexpr char kTransferProperty[] = "ZAVO_SELECTION";

std::string latin1OfUtf8(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      out += char(c);
    } else if ((c & 0xE0) == 0xC0 && at + 1 < text.size()) {
      const unsigned point = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[++at]) & 0x3Fu);
      out += point < 0x100 ? char(point) : '?';
    } else {
      // Three or four bytes: no Latin-1 character.
      while (at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80)
        ++at;
      out += '?';
    }
  }
  return out;
}

std::string utf8OfLatin1(std::string_view text) {
  std::string out;
  for (char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The requestor's property filled as the target asks; false when the target is not given.
bool answerTarget(Display* display, const XSelectionRequestEvent& request, Atom property,
                  const std::string& text) {
  const Atom utf8 = atom(display, "UTF8_STRING"), targets = atom(display, "TARGETS");
  const Atom textTarget = atom(display, "TEXT");
  const long largest = (XExtendedMaxRequestSize(display) ? XExtendedMaxRequestSize(display)
                                                         : XMaxRequestSize(display)) *
                           4 -
                       1024;
  if (request.target == targets) {
    const Atom offered[] = {targets, utf8, textTarget, XA_STRING};
    XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), 4);
    return true;
  }
  std::string bytes;
  Atom type;
  if (request.target == utf8 || request.target == textTarget) {
    bytes = text;
    type = utf8;
  } else if (request.target == XA_STRING) {
    bytes = latin1OfUtf8(text);
    type = XA_STRING;
  } else {
    return false;
  }
  if (long(bytes.size()) > largest) return false;
  XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  return true;
}

void answerRequest(PrimarySelection& primary, Display* display,
                   const XSelectionRequestEvent& request) {
  const Atom property = request.property == None ? request.target : request.property;
  const bool given = primary.owned && request.selection == XA_PRIMARY &&
                     answerTarget(display, request, property, primary.text);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = given ? property : None;
  reply.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

void convert(PrimarySelection& primary, const XWindowOf& x) {
  const Atom target = primary.asked == 1 ? atom(x.display, "UTF8_STRING") : XA_STRING;
  XConvertSelection(x.display, XA_PRIMARY, target, atom(x.display, kTransferProperty), x.window,
                    CurrentTime);
  XFlush(x.display);
}

// The other owner's answer, read from the window's property and the property deleted; an
// answer in pieces (INCR) is not taken.
std::optional<std::string> takeAnswer(PrimarySelection& primary, const XWindowOf& x,
                                      const XSelectionEvent& answer) {
  const int asked = primary.asked;
  if (answer.property == None) {
    // The owner has no UTF-8: Latin-1, then nothing.
    primary.asked = asked == 1 ? 2 : 0;
    if (primary.asked) convert(primary, x);
    return std::nullopt;
  }
  primary.asked = 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x.display, x.window, answer.property, 0, 1 << 22, True, AnyPropertyType,
                         &type, &format, &count, &after, &data) != Success)
    return std::nullopt;
  std::string text;
  if (data && format == 8 && type != atom(x.display, "INCR"))
    text.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  if (type == XA_STRING) text = utf8OfLatin1(text);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

bool openPrimary(PrimarySelection& primary, SDL_Window* window) {
  primary = PrimarySelection{};
  if (!xWindowOf(window).display) return false;
  primary.window = window;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

void ownPrimary(PrimarySelection& primary, std::string_view text) {
  const XWindowOf x = xWindowOf(primary.window);
  if (!x.display) return;
  primary.text = std::string(text);
  XSetSelectionOwner(x.display, XA_PRIMARY, x.window, CurrentTime);
  primary.owned = XGetSelectionOwner(x.display, XA_PRIMARY) == x.window;
  XFlush(x.display);
}

std::optional<std::string> askPrimary(PrimarySelection& primary) {
  const XWindowOf x = xWindowOf(primary.window);
  if (!x.display) return std::nullopt;
  const ::Window owner = XGetSelectionOwner(x.display, XA_PRIMARY);
  if (owner == None) return std::nullopt;
  if (owner == x.window) {
    if (primary.owned && !primary.text.empty()) return primary.text;
    return std::nullopt;
  }
  primary.asked = 1;
  convert(primary, x);
  return std::nullopt;
}

std::optional<std::string> primaryEvent(PrimarySelection& primary, const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
  const XWindowOf x = xWindowOf(primary.window);
  if (!x.display) return std::nullopt;
  const XEvent& event = message.msg.x11.event;
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner == x.window &&
          event.xselectionrequest.selection == XA_PRIMARY)
        answerRequest(primary, x.display, event.xselectionrequest);
      break;
    case SelectionClear:
      if (event.xselectionclear.window == x.window &&
          event.xselectionclear.selection == XA_PRIMARY) {
        primary.owned = false;
        primary.text.clear();
      }
      break;
    case SelectionNotify:
      if (event.xselection.requestor == x.window && event.xselection.selection == XA_PRIMARY &&
          primary.asked)
        return takeAnswer(primary, x, event.xselection);
      break;
    default:
      break;
  }
  return std::nullopt;
}

#else

bool openPrimary(PrimarySelection& primary, SDL_Window*) {
  primary = PrimarySelection{};
  return false;
}
void ownPrimary(PrimarySelection&, std::string_view) {}
std::optional<std::string> askPrimary(PrimarySelection&) {
  return std::nullopt;
}
std::optional<std::string> primaryEvent(PrimarySelection&, const SDL_SysWMmsg&) {
  return std::nullopt;
}

#endif

}  // namespace zavo
