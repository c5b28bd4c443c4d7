#include "platform/backend/sdl/sdl_check.h"

#include <SDL.h>

#include <cstdio>
#include <set>

namespace fc::sdl {

namespace {
SdlError g_last;
std::set<std::string> g_reported;
}  // namespace

bool Fail(const char* call, const std::string& subject) {
  const char* msg = SDL_GetError();
  std::string text = msg && *msg ? msg : "unknown error";
  g_last = {call, subject.empty() ? text : subject + ": " + text};
  // A call that fails every frame would flood the terminal; each distinct failure once.
  if (g_reported.size() < 256 && g_reported.insert(g_last.What()).second)
    std::fprintf(stderr, "farcorner: %s\n", g_last.What().c_str());
  SDL_ClearError();
  return false;
}

const SdlError& LastError() { return g_last; }

}  // namespace fc::sdl
