#include "scenes/widgets.h"

#include "frontend/audio_manager.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace fc::widgets {

GameObject* MakeCanvas(Scene& s, const std::string& name) {
  GameObject* o = s.CreateGameObject(name);
  o->AddComponent<Canvas>();
  o->transform.size = {1080, 2160};
  return o;
}

GameObject* MakeNode(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size) {
  GameObject* o = s.CreateGameObject(name, parent);
  o->transform.localPosition = Vec3(pos);
  o->transform.size = size;
  return o;
}

GameObject* MakePanel(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size, bool modal,
                      const std::string& sprite) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  auto* img = o->AddComponent<Image>();
  img->sprite = sprite;
  img->sliced = true;
  img->raycastTarget = modal;
  return o;
}

GameObject* MakeBackdrop(Scene& s, Transform* parent, const std::string& name) {
  GameObject* o = MakeNode(s, parent, name, {0, 0}, {1080, 2160});
  auto* img = o->AddComponent<Image>();
  img->color = kDim;
  img->raycastTarget = true;
  return o;
}

GameObject* MakePicture(Scene& s, Transform* parent, const std::string& name, const std::string& sprite, Vec2 pos,
                        Vec2 size) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  o->AddComponent<Image>()->sprite = sprite;
  return o;
}

Text* MakeLabel(Scene& s, Transform* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                int fontSize, Color color, Text::Align align) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->align = align;
  return t;
}

Button* MakeButton(Scene& s, Transform* parent, const std::string& name, const std::string& caption, Vec2 pos,
                   Vec2 size, std::function<void()> onClick, const std::string& icon, int fontSize) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  auto* img = o->AddComponent<Image>();
  img->sprite = "UI/Button";
  img->sliced = true;
  auto* b = o->AddComponent<Button>();
  // Every press is heard, whatever it does.
  b->onClick = [fn = std::move(onClick)] {
    if (AudioManager* a = AudioManager::Alive()) a->PlaySFX("click");
    if (fn) fn();
  };
  const float iconSize = std::min(size.y * 0.62f, 96.0f);
  float textLeft = -size.x / 2 + 24;
  if (!icon.empty()) {
    const float ix = caption.empty() ? 0 : -size.x / 2 + 28 + iconSize / 2;
    MakePicture(s, &o->transform, name + "Icon", icon, {ix, 0}, {iconSize, iconSize});
    textLeft = ix + iconSize / 2 + 8;
  }
  if (!caption.empty()) {
    const float right = size.x / 2 - 24;
    const float w = right - textLeft;
    MakeLabel(s, &o->transform, name + "Text", caption, {textLeft + w / 2, 0}, {w, size.y}, fontSize, kDarkInk);
  }
  return b;
}

Slider* MakeSlider(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size, float value,
                   std::function<void(float)> onChange) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  auto* sl = o->AddComponent<Slider>();
  sl->SetValueWithoutNotify(value);
  sl->onValueChanged = std::move(onChange);
  return sl;
}

Toggle* MakeToggle(Scene& s, Transform* parent, const std::string& name, Vec2 pos, Vec2 size, bool on,
                   std::function<void(bool)> onChange) {
  GameObject* o = MakeNode(s, parent, name, pos, size);
  auto* t = o->AddComponent<Toggle>();
  t->SetIsOnWithoutNotify(on);
  t->onValueChanged = std::move(onChange);
  return t;
}

}  // namespace fc::widgets
