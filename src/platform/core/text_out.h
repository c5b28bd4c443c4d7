#pragma once
// Lines for standard output and error without iostreams: a stream brings every locale facet
// into the page's build, and a line of text needs none of them.
#include <cstdio>
#include <string>
#include <string_view>

namespace fc {

// Writes the whole of `text`; false when the stream took less (closed, disk full).
inline bool WriteText(std::FILE* to, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), to) == text.size();
}

// A path as streams print one: in double quotes, with '"' and '\' escaped by a '\'.
inline std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out += '"';
}

}  // namespace fc
