// Object templates that are not sound load as nothing, or, when they load, copy into the
// scene without throwing: a designer's slip never stops the game. (Found by fuzz_assets.)
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "support/game_harness.h"

namespace fc {
namespace {

struct Case {
  const char* what;
  const char* text;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.text; }

class BadTemplate : public ::testing::TestWithParam<Case> {
 protected:
  BadTemplate() { h_.LoadEmpty(); }
  void Write(const std::string& text) { h_.WriteAsset("Templates/Bad.json", text); }
  test::GameHarness h_{1, "", test::GameHarness::Setup::kEngine};
  Engine& engine_ = h_.engine();
};

TEST_P(BadTemplate, LoadsAsNothingOrCopiesWithoutThrowing) {
  Write(GetParam().text);
  EXPECT_NO_THROW({
    if (auto tpl = Resources::Load<GameObjectTemplate>("Templates/Bad")) {
      Scene& scene = *engine_.scenes.active();
      if (GameObject* o = scene.Instantiate(*tpl, Vec3(0, 0, 0))) scene.Destroy(o);
      scene.FlushDestroyed();
    }
  });
}

const Case kCases[] = {
    // A file whose top level is not an object, or whose "kind" is not a text, is no template.
    {"TopLevelArray", R"([1])"},
    {"TopLevelNumber", R"(7)"},
    {"TopLevelString", R"("GameObject")"},
    {"KindNumber", R"({"kind": 5})"},
    {"KindNull", R"({"kind": null})"},
    // Template members of the wrong type.
    {"NameNumber", R"({"kind": "GameObject", "name": 5})"},
    {"TagArray", R"({"kind": "GameObject", "tag": []})"},
    {"ActiveText", R"({"kind": "GameObject", "active": "no"})"},
    {"PositionOfTexts", R"({"kind": "GameObject", "position": ["a", 1]})"},
    {"SizeOfNulls", R"({"kind": "GameObject", "size": [null, null]})"},
    {"ComponentTypeNumber", R"({"kind": "GameObject", "components": [{"type": 3}]})"},
    {"ChildNameObject", R"({"kind": "GameObject", "children": [{"name": {}}]})"},
    // Component members of the wrong type.
    {"SpriteNotText", R"({"kind": "GameObject", "components": [{"type": "SpriteRenderer", "sprite": 5}]})"},
    {"OrderNotNumber", R"({"kind": "GameObject", "components": [{"type": "SpriteRenderer", "order": "top"}]})"},
    {"FlashTriggerNotText", R"({"kind": "GameObject", "components": [{"type": "Animator", "flashTrigger": 7}]})"},
    {"ColorOfTexts", R"({"kind": "GameObject", "components": [{"type": "SpriteRenderer", "color": ["x", 1, 1]}]})"},
    {"SpriteWhileNotObject", R"({"kind": "GameObject", "components": [{"type": "Animator", "spriteWhile": []}]})"},
    {"SpriteWhileOfWrongTypes",
     R"({"kind": "GameObject", "components": [{"type": "Animator", "spriteWhile": {"integer": 1, "is": "0", "sprite": []}}]})"},
    {"FlashFramesNotNumber",
     R"({"kind": "GameObject", "components": [{"type": "Animator", "flashFrames": "long"}]})"},
    {"TriggerNotBool", R"({"kind": "GameObject", "components": [{"type": "BoxCollider2D", "isTrigger": "yes"}]})"},
};

INSTANTIATE_TEST_SUITE_P(Templates, BadTemplate, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace fc
