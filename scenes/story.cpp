/*
 * Keeps the scene functions in one static table, so the returned reference stays valid; an entry's
 * position ties the scene to its SceneId.
 */
#include "scenes/scenes.h"

namespace kvarbunya {

const SceneTable& StoryScenes() {
  static constexpr SceneTable kScenes = {
      SpaceQuiz,     StrangerScene, DarknessScene, MonsterScene, DevilHallScene,
      KulichkiScene, ImpsScene,     SonsRiddle,    WishList,
  };
  return kScenes;
}

}  // namespace kvarbunya
