// The scenes of the error-box probes, the program's real start and end on a real host
// with a story that fails: every scene prints a line, waits for a key, and then fails
// as a typed word that is no number fails. Header-only, so that probes built for any
// host (the web page's too) need nothing of the test support's libraries.
#pragma once

#include "console/runtime_error.h"
#include "shell/toolkit.h"

namespace kvarbunya::test_support {

inline SceneOutcome FailingScene(Toolkit& t) {
  t.ShowLines({"Сейчас будет ошибка."_line});
  t.Pause();
  throw RunTimeError{kErrorInvalidNumber, kUnitTypedNumber, kOpReadNumber};
}

inline SceneTable FailingScenes() {
  SceneTable scenes;
  scenes.fill(FailingScene);
  return scenes;
}

}  // namespace kvarbunya::test_support
