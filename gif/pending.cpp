// Pending: the GIF decoder. Delete as it is written for real.
#include "gif/gif.h"
namespace zavo {
void showGifPicture(std::string) {}
}  // namespace zavo
