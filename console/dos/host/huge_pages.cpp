// The rooms that texts are read into, aligned for the host's huge pages and offered to them
// (madvise), which spares a large text most of its page faults.
#include <sys/mman.h>

#include <cstddef>
#include <new>

#include "console/dos/files.h"

namespace zavo {

namespace {
// Every room starts on a huge page, so that each whole huge page of a large one can be one; what
// a small one leaves unused of that page is never touched, and so never given memory.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr std::align_val_t kRoomAlignment{kHugePage};
static_assert(kHugePage % kTextRoomAlignment == 0);
}  // namespace

void FreeTextRoom::operator()(char* room) const {
  ::operator delete[](room, kRoomAlignment);
}

TextRoom textRoom(size_t bytes) {
  TextRoom room(static_cast<char*>(::operator new[](bytes, kRoomAlignment)));
#ifdef MADV_HUGEPAGE
  // A failure only costs the faults.
  if (bytes >= 2 * kHugePage) ::madvise(room.get(), bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
  return room;
}

}  // namespace zavo
