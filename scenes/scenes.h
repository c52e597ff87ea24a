// The nine scenes of the quest, in the order of the story.
#pragma once

#include "shell/toolkit.h"

namespace kvarbunya {

SceneOutcome SpaceQuiz(Toolkit& t);
SceneOutcome StrangerScene(Toolkit& t);
SceneOutcome DarknessScene(Toolkit& t);
SceneOutcome MonsterScene(Toolkit& t);
SceneOutcome DevilHallScene(Toolkit& t);
SceneOutcome KulichkiScene(Toolkit& t);
SceneOutcome ImpsScene(Toolkit& t);
SceneOutcome SonsRiddle(Toolkit& t);
SceneOutcome WishList(Toolkit& t);

// Every scene by its SceneId, for the play loop.
const SceneTable& StoryScenes();

}  // namespace kvarbunya
