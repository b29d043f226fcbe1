/*
 * Tells whether a view is out of date from frame version, mode and pointer, comparing no pixels.
 */
#include "console/capture/shown.h"

#include "console/display/vga.h"
#include "console/input/mouse.h"

namespace zavo {

ShownPicture shownPictureNow(bool withPointer) {
  // The position is kept even with the arrow hidden, so two pictures can differ under == while
  // pointerChangedSince finds no change.
  return {true, Vga.frameVersion, Vga.mode, withPointer && mousePointerShown(), Mouse.x, Mouse.y};
}

bool pointerChangedSince(const ShownPicture& shown, bool withPointer) {
  const bool pointer = withPointer && mousePointerShown();
  return pointer != shown.pointer || (pointer && (Mouse.x != shown.x || Mouse.y != shown.y));
}

bool changedSinceShown(const ShownPicture& shown, bool withPointer) {
  return !shown.any || Vga.frameVersion != shown.frame || Vga.mode != shown.mode ||
         pointerChangedSince(shown, withPointer);
}

}  // namespace zavo
