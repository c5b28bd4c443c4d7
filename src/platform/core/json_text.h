#pragma once
// A JSON text read into a value, or a discarded value when it is not JSON: json::parse with
// no callback and no exceptions, through the plain reader alone. json::parse builds the
// reader that takes a callback as well, whether one is given or not, and every kind of
// input makes readers of its own, so the game reads every text as a view, through here.
#include <string_view>

#include <nlohmann/json.hpp>

namespace fc {

inline nlohmann::json ParseJson(std::string_view text) {
  using Input = decltype(nlohmann::detail::input_adapter(text));
  nlohmann::json result;
  nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom(result, false);
  nlohmann::detail::parser<nlohmann::json, Input>(nlohmann::detail::input_adapter(text), nullptr, true, false)
      .sax_parse(&dom, true);
  if (dom.is_errored()) result = nlohmann::json::value_t::discarded;
  return result;
}

}  // namespace fc
