#include "app/app.h"

#include <cstdio>

namespace fc::app {
int Main(int, char**) {
  std::puts("farcorner: not yet playable");
  return 0;
}
}  // namespace fc::app
