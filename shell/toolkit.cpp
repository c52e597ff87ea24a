#include "shell/toolkit.h"

#include "console/console_window.h"
#include "console/host.h"

namespace kvarbunya {

std::string_view SceneName(SceneId id) {
  switch (id) {
    case SceneId::SpaceQuiz: return "SpaceQuiz";
    case SceneId::StrangerScene: return "StrangerScene";
    case SceneId::DarknessScene: return "DarknessScene";
    case SceneId::MonsterScene: return "MonsterScene";
    case SceneId::DevilHallScene: return "DevilHallScene";
    case SceneId::KulichkiScene: return "KulichkiScene";
    case SceneId::ImpsScene: return "ImpsScene";
    case SceneId::SonsRiddle: return "SonsRiddle";
    case SceneId::WishList: return "WishList";
  }
  return "?";
}

void Toolkit::ShowLines(std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) console_.WriteLine(line);
}

void Toolkit::Pause() { console_.WaitForKey(); }

unsigned char Toolkit::ReadChoice() { return console_.WaitForKey(); }

void Toolkit::NoSuchOption() {
  console_.WriteLine(
      "И задумался Вася над этим вариантом... и вспомнил, что его и нету. Попробуйте ещё раз."_line);
}

SceneOutcome Toolkit::OfferRestart() {
  console_.WriteLine(
      "Хотите снова пройти игру с первого уровня? Escape - выйти из игры, любая другая кнопка - рестарт."_line);
  if (console_.WaitForKey() == kKeyEscape) return SceneOutcome::EndProgram();
  return SceneOutcome::Restart();
}

SceneOutcome Toolkit::TheEnd(std::initializer_list<std::string_view> lines) {
  ShowLines(lines);
  Pause();
  return SceneOutcome::EndProgram();
}

void PlayLoop(Toolkit& toolkit, const SceneTable& scenes, SceneId first) {
  SceneId current = first;
  for (;;) {
    const SceneOutcome outcome = scenes[static_cast<std::size_t>(current)](toolkit);
    switch (outcome.kind()) {
      case SceneOutcome::Kind::kHandOver:
        current = outcome.next();
        break;
      case SceneOutcome::Kind::kRestart:
        toolkit.HasBread = true;
        current = SceneId::SpaceQuiz;
        break;
      case SceneOutcome::Kind::kEndProgram:
        return;
    }
  }
}

}  // namespace kvarbunya
