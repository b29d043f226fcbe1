// What a shown picture was made from: the display's frame, its mode and the pointer over it.
// The window, the page and the films each keep one for the picture they showed last, and ask
// the same question of it: has anything changed since?
#pragma once

#include <cstdint>

namespace zavo {

struct ShownPicture {
  bool any = false;  // false until a picture has been shown
  uint64_t frame = 0;
  int mode = -1;
  bool pointer = false;  // the arrow drawn over it
  int x = -1, y = -1;    // where the arrow was, in desktop pixels

  bool operator==(const ShownPicture&) const = default;
};

// The picture as it would be shown now; without the pointer for a view that never draws it.
ShownPicture shownPictureNow(bool withPointer = true);
// True when the picture now differs from `shown` (always before the first): another frame or
// mode, the arrow shown or hidden, or moved while shown.
bool changedSinceShown(const ShownPicture& shown, bool withPointer = true);
// Only the arrow: shown or hidden, or moved while shown.
bool pointerChangedSince(const ShownPicture& shown, bool withPointer = true);

}  // namespace zavo
