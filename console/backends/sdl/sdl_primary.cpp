// The selection's protocol as the X conventions have it for text: the targets asked about
// (TARGETS), the text as UTF-8 (UTF8_STRING, TEXT) or Latin-1 (STRING); a requestor of old that
// names no property gets the target's. A text larger than a piece goes in pieces (INCR): the
// property first says INCR and the size, then each time the requestor deletes it holds the next
// piece, and at the end an empty one; an answer of another owner in pieces is taken the same
// way, up to kPrimaryMostTaken. A request to another client's window, which may be gone by then,
// has its errors caught: the library's handler would end the program.
#include "console/backends/sdl/sdl_primary.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cstdint>
#include <utility>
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

// ---- Requests to other clients' windows

int errorsCaught = 0;

int catchError(Display*, XErrorEvent*) {
  ++errorsCaught;
  return 0;
}

// Runs `requests` with the errors they cause caught (they are known once the server has read
// them all); false when there was one.
template <typename Requests>
bool withErrorsCaught(Display* display, Requests requests) {
  XSync(display, False);
  errorsCaught = 0;
  const auto previous = XSetErrorHandler(catchError);
  requests();
  XSync(display, False);
  XSetErrorHandler(previous);
  return errorsCaught == 0;
}

// The largest piece given in one property: a sixteenth of the largest request the server takes
// (a megabyte where it takes big requests), so that neither side sends or reads a request near
// the server's limit.
size_t pieceBytes(Display* display) {
  const long units = XExtendedMaxRequestSize(display) ? XExtendedMaxRequestSize(display)
                                                      : XMaxRequestSize(display);
  return std::max<size_t>(size_t(units) / 4, 1024);
}

bool patienceOver(uint32_t since) {
  return SDL_GetTicks() - since > kPrimaryPatienceMs;
}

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

// ---- An answer given in pieces

void dropStaleGiving(PrimarySelection& primary) {
  std::erase_if(primary.giving,
                [](const PrimaryGiving& giving) { return patienceOver(giving.lastStep); });
}

// The requestor's window is told of its properties' changes while a transfer to it goes on.
bool startGiving(PrimarySelection& primary, Display* display, ::Window requestor, Atom property,
                 Atom type, std::string bytes) {
  dropStaleGiving(primary);
  if (primary.giving.size() >= kPrimaryMostGiving) return false;
  // The size, at least: what INCR's property holds (32 bits).
  const long size = long(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
  const bool started = withErrorsCaught(display, [&] {
    XSelectInput(display, requestor, PropertyChangeMask);
    XChangeProperty(display, requestor, property, atom(display, "INCR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
  });
  if (!started) return false;
  primary.giving.push_back({requestor, property, type, std::move(bytes), 0, false, SDL_GetTicks()});
  return true;
}

void endGiving(PrimarySelection& primary, Display* display, size_t at) {
  const ::Window requestor = primary.giving[at].requestor;
  primary.giving.erase(primary.giving.begin() + long(at));
  const bool another =
      std::any_of(primary.giving.begin(), primary.giving.end(),
                  [&](const PrimaryGiving& giving) { return giving.requestor == requestor; });
  if (!another) withErrorsCaught(display, [&] { XSelectInput(display, requestor, NoEventMask); });
}

// The requestor deleted the property: the next piece, the empty one after the last.
void giveNextPiece(PrimarySelection& primary, Display* display, const XPropertyEvent& event) {
  if (event.state != PropertyDelete) return;
  for (size_t at = 0; at < primary.giving.size(); ++at) {
    PrimaryGiving& giving = primary.giving[at];
    if (giving.requestor != event.window || giving.property != event.atom) continue;
    const size_t piece = std::min(pieceBytes(display), giving.bytes.size() - giving.sent);
    const bool given = withErrorsCaught(display, [&] {
      XChangeProperty(display, giving.requestor, giving.property, giving.type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(giving.bytes.data() + giving.sent),
                      int(piece));
    });
    giving.sent += piece;
    giving.lastStep = SDL_GetTicks();
    if (!given || piece == 0) endGiving(primary, display, at);
    return;
  }
}

// The requestor's property filled as the target asks; false when the target is not given.
bool answerTarget(PrimarySelection& primary, Display* display,
                  const XSelectionRequestEvent& request, Atom property) {
  const Atom utf8 = atom(display, "UTF8_STRING"), targets = atom(display, "TARGETS");
  const Atom textTarget = atom(display, "TEXT");
  const std::string& text = primary.text;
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
  if (bytes.size() > pieceBytes(display))
    return startGiving(primary, display, request.requestor, property, type, std::move(bytes));
  XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  return true;
}

void answerRequest(PrimarySelection& primary, Display* display,
                   const XSelectionRequestEvent& request) {
  const Atom property = request.property == None ? request.target : request.property;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  withErrorsCaught(display, [&] {
    const bool given = primary.owned && request.selection == XA_PRIMARY &&
                       answerTarget(primary, display, request, property);
    reply.xselection.property = given ? property : None;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  });
}

void convert(PrimarySelection& primary, const XWindowOf& x) {
  const Atom target = primary.asked == 1 ? atom(x.display, "UTF8_STRING") : XA_STRING;
  XConvertSelection(x.display, XA_PRIMARY, target, atom(x.display, kTransferProperty), x.window,
                    CurrentTime);
  XFlush(x.display);
}

void stopTaking(PrimarySelection& primary) {
  primary.taking = false;
  std::string().swap(primary.taken);
}

// The text as it was given, in UTF-8; none when it is empty.
std::optional<std::string> givenText(std::string text, Atom type) {
  if (type == XA_STRING) text = utf8OfLatin1(text);
  if (text.empty()) return std::nullopt;
  return text;
}

// A piece of the other owner's answer in the window's property, taken and the property
// deleted (which asks for the next); the whole text after the empty piece that ends it.
std::optional<std::string> takePiece(PrimarySelection& primary, const XWindowOf& x,
                                     const XPropertyEvent& event) {
  if (!primary.taking || event.state != PropertyNewValue ||
      event.atom != atom(x.display, kTransferProperty))
    return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x.display, x.window, event.atom, 0, 1 << 22, True, AnyPropertyType, &type,
                         &format, &count, &after, &data) != Success)
    return std::nullopt;
  const bool text = data && format == 8;
  const bool tooMuch = count > kPrimaryMostTaken - primary.taken.size();
  if (text && !tooMuch) primary.taken.append(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  primary.lastTaken = SDL_GetTicks();
  if (count > 0 && text && !tooMuch) {
    primary.takingType = type;
    return std::nullopt;
  }
  // The end (an empty piece of text), or a piece that cannot be taken: the transfer is over.
  const bool whole = count == 0 && format == 8;
  std::string taken = std::move(primary.taken);
  const Atom takenType = primary.takingType;
  stopTaking(primary);
  if (!whole) return std::nullopt;
  return givenText(std::move(taken), takenType);
}

// The other owner's answer, read from the window's property and the property deleted; an
// answer in pieces (INCR) is taken piece by piece after that (takePiece).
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
  if (data && format == 8) text.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  if (type == atom(x.display, "INCR")) {
    // The property deleted asks for the first piece.
    primary.taking = true;
    primary.takingType = XA_STRING;
    primary.taken.clear();
    primary.lastTaken = SDL_GetTicks();
    return std::nullopt;
  }
  return givenText(std::move(text), type);
}

}  // namespace

bool openPrimary(PrimarySelection& primary, SDL_Window* window) {
  primary = PrimarySelection{};
  if (!xWindowOf(window).display) return false;
  primary.window = window;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // The pieces of an answer come as changes of the window's property.
  const XWindowOf x = xWindowOf(window);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x.display, x.window, &attributes) &&
      !(attributes.your_event_mask & PropertyChangeMask))
    XSelectInput(x.display, x.window, attributes.your_event_mask | PropertyChangeMask);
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
  stopTaking(primary);
  primary.asked = 1;
  convert(primary, x);
  return std::nullopt;
}

std::optional<std::string> primaryEvent(PrimarySelection& primary, const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
  const XWindowOf x = xWindowOf(primary.window);
  if (!x.display) return std::nullopt;
  const XEvent& event = message.msg.x11.event;
  dropStaleGiving(primary);
  if (primary.taking && patienceOver(primary.lastTaken)) stopTaking(primary);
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
    case PropertyNotify:
      if (event.xproperty.window == x.window) return takePiece(primary, x, event.xproperty);
      giveNextPiece(primary, x.display, event.xproperty);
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
