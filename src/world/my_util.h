#pragma once
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace fc {

class SaveData;
class GameObject;
class BoxCollider2D;

// The game's static toolkit. One class to its callers; its parts live by topic:
// save file and preferences in world/, grid and probes in actors/, widgets in game/.
class MyUtil {
 public:
  // ---- save file (world/my_util_save.cpp) ----
  // Whether the file is whole on disk afterwards; on failure the old save is as it was.
  static bool SaveByJson(const std::string& saveFileName, const SaveData& data);
  // Nothing when the file is missing, unreadable, empty, not JSON or of the wrong shape.
  template <class T>
  static std::shared_ptr<T> LoadFromJson(const std::string& saveFileName);
  static void DeleteSaveFile(const std::string& saveFileName);
  static void DeletePlayerDataSaveFile(const std::string& fileName);
  static bool SaveSaveData();
  // The save, else its backup, replaces the world save in memory; when neither loads, the
  // world save is left as it was and the result is false.
  static bool LoadSaveData();
  // Whether the save or its backup loads.
  static bool hasSaveFile();

  // ---- grid geometry and movement probes (actors/my_util_grid.cpp) ----
  static Vec3 GetIntPosition(Vec3 vector3);
  static Vec2 GetNeighborVector2(Vec2 vector2, int flag);
  static Vec2 GetNeighborVector3(Vec3 vector3, int flag);
  static Vec3 Vector2ToVector3(Vec2 vector2);
  static bool inGrid(Vec3 vector3);
  static RaycastHit2D LinecastGetHit(BoxCollider2D* ownCollider, Vec3 start, Vec3 end);
  static bool CheckCanMove(BoxCollider2D* ownCollider, Vec3 start, Vec3 end);

  // ---- widgets (game/my_util_ui.cpp) ----
  static bool SwitchBaseInputValidity(bool inputValidity);
  static void SetAllButtonInteractableInPanel(GameObject* panel, bool isInteractable);
};

template <>
std::shared_ptr<SaveData> MyUtil::LoadFromJson<SaveData>(const std::string& saveFileName);

}  // namespace fc
