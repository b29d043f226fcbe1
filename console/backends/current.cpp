/*
 * Keeps a non-owning pointer to the backend in use; setting null returns to the headless default.
 */
#include "console/backend.h"
#include "console/backends/headless/headless.h"

namespace zavo {

namespace {
HeadlessBackend DefaultBackend;
Backend* Current = &DefaultBackend;
}  // namespace

Backend& backend() {
  return *Current;
}

void setBackend(Backend* b) {
  Current = b ? b : &DefaultBackend;
}

}  // namespace zavo
