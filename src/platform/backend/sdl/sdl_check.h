#pragma once
#include <string>

namespace fc::sdl {

// The one error boundary for SDL, SDL_image, SDL_ttf and SDL_mixer (they share SDL_GetError).
// Every call that can fail goes through Ok(): a failure becomes an SdlError carrying the
// library's message, is reported on stderr once (per call and message), and the caller gets false
// (or the null pointer back) and carries on with a safe value.
struct SdlError {
  std::string call;     // e.g. "SDL_CreateRenderer"
  std::string message;  // SDL_GetError() at the time of the failure
  std::string What() const { return call + ": " + message; }
};

// Records and reports; always false. `subject` (a file name, say) goes before the message.
bool Fail(const char* call, const std::string& subject = {});

// Calls that return a negative number on failure.
inline bool Ok(int rc, const char* call) { return rc >= 0 ? true : Fail(call); }
// Calls that answer yes or no (SDL_bool and the like).
inline bool OkIf(bool ok, const char* call) { return ok ? true : Fail(call); }
// Calls that return nullptr on failure.
template <class T>
T* Ok(T* p, const char* call, const std::string& subject = {}) {
  if (!p) Fail(call, subject);
  return p;
}

// The most recent failure (empty call when none happened yet).
const SdlError& LastError();

}  // namespace fc::sdl
