// A passage two scenes tell in the same words: the player tries to send Vasya home,
// and the narrator takes the option back.
#pragma once

#include "shell/toolkit.h"

namespace kvarbunya {

// The narrator's two lines, then the restart prompt.
SceneOutcome NoWayHome(Toolkit& t);

}  // namespace kvarbunya
