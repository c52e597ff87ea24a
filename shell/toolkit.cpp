/*
 * Builds the scenes' common steps on the console window and runs the scenes in a loop.
 * NoSuchOption sets a flag that the next menu or number read takes, which tells the console that
 * the same question is being asked again.
 */
#include "shell/toolkit.h"

#include "console/console_window.h"
#include "console/host.h"

namespace kvarbunya {

void Toolkit::ShowLines(std::initializer_list<StoryLine> lines) {
  for (const StoryLine& line : lines) console_.WriteLine(line);
}

void Toolkit::Pause() { console_.WaitForKey(WaitHint::kPause); }

unsigned char Toolkit::ReadChoice() { return console_.WaitForKey(WaitHint::kMenu, TakeAsked()); }

void Toolkit::NoSuchOption() {
  console_.WriteLine(kNoSuchOptionLine);
  asked_again_ = true;
}

Asked Toolkit::TakeAsked() {
  const Asked asked = asked_again_ ? Asked::kAgain : Asked::kFirstTime;
  // Cleared on reading, so one wrong key marks only one read as a repeat.
  asked_again_ = false;
  return asked;
}

SceneOutcome Toolkit::OfferRestart() {
  console_.WriteLine(kRestartPromptLine);
  if (console_.WaitForKey(WaitHint::kRestart) == kKeyEscape) return SceneOutcome::EndProgram();
  return SceneOutcome::Restart();
}

SceneOutcome Toolkit::TheEnd(std::initializer_list<StoryLine> lines) {
  ShowLines(lines);
  Pause();
  return SceneOutcome::EndProgram();
}

void PlayLoop(Toolkit& toolkit, const SceneTable& scenes, SceneId first) {
  SceneId current = first;
  for (;;) {
    // The table is indexed by the enum's value, so its order must follow SceneId.
    const SceneOutcome outcome = scenes[static_cast<std::size_t>(current)](toolkit);
    switch (outcome.kind()) {
      case SceneOutcome::Kind::kHandOver: current = outcome.next(); break;
      case SceneOutcome::Kind::kRestart:
        // The toolkit outlives the scenes, so bread given away in the last round must be put back
        // here.
        toolkit.HasBread = true;
        current = SceneId::SpaceQuiz;
        break;
      case SceneOutcome::Kind::kEndProgram: return;
    }
  }
}

}  // namespace kvarbunya
