// The nine scenes of the quest, in the order of the story.
//
// The story's spelling habit, for every line of ours: «е», except where «ё» is needed to
// read the word right («всё равно», «всё понял», not «все»). Lines the design quotes
// stay exactly as quoted, their «е» and «ё» included.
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
