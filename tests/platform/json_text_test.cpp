#include "platform/core/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace fc {
namespace {

// The game's reader must take and refuse exactly what json::parse does without exceptions:
// a save, an asset or a replay line either loads the same value or is turned away the same.
TEST(ParseJson, TakesAndRefusesWhatTheLibrarysParseDoes) {
  const std::string texts[] = {
      R"({"a": 1, "b": [true, null, 2.5, "x"], "c": {"d": -3}})",
      R"([1, 2, 3])",
      R"("just a string")",
      "  17  \n",
      R"({"a": "\u00e9\ud83d\ude00 行动力"})",
      "1e400",
      "-0",
      R"({"a": 1} trailing)",  // more than one value
      R"({"a": 1}{"b": 2})",
      R"({"a": 1,})",
      R"({"a": 1)",  // cut short
      "",
      "   ",
      "// a comment\n{}",  // comments are not JSON here
      R"({"a": "unterminated)",
      "[1, 2, 3]\x00",
      R"({"a":)",
      "nul",
      "\xef\xbb\xbf{}",  // a byte order mark
  };
  for (const std::string& text : texts) {
    const nlohmann::json want = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json got = ParseJson(text);
    ASSERT_EQ(got.is_discarded(), want.is_discarded()) << text;
    if (!want.is_discarded()) {
      EXPECT_EQ(got.dump(), want.dump()) << text;
    }
  }
}

}  // namespace
}  // namespace fc
