#pragma once
#include <string>
#include <unordered_map>

#include "platform/render/draw_list.h"
#include "platform/resources/resources.h"

namespace fc::test {

// Pictures as a browser would know them: the sizes from the files, none see-through.
class FilePictures final : public PictureSource {
 public:
  const PictureFacts* Find(const std::string& sprite) override {
    auto [it, fresh] = facts_.try_emplace(sprite);
    if (fresh) {
      auto s = Resources::Load<Sprite>(sprite);
      it->second = s ? PictureFacts{s->width, s->height, false, nullptr} : PictureFacts{};
    }
    return it->second.width > 0 ? &it->second : nullptr;
  }

 private:
  std::unordered_map<std::string, PictureFacts> facts_;
};

}  // namespace fc::test
