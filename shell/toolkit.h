// The steps every scene is built from, the one item of game state, and the play loop.
//
// A scene is one routine: it prints passages with ShowLines, waits with Pause, reads
// menus with ReadChoice, may read and change HasBread, and returns exactly one
// SceneOutcome. Scenes never call each other; the play loop runs them one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "console/story_text.h"

namespace kvarbunya {

class ConsoleWindow;
enum class Asked : std::uint8_t;

enum class SceneId : std::uint8_t {
  SpaceQuiz,
  StrangerScene,
  DarknessScene,
  MonsterScene,
  DevilHallScene,
  KulichkiScene,
  ImpsScene,
  SonsRiddle,
  WishList,
};
inline constexpr std::size_t kSceneCount = 9;

// The toolkit's own lines, in CP1251: the answer to a key no menu lists, and the
// restart prompt after a death. Tools that read a transcript recognise them by these.
inline constexpr StoryLine kNoSuchOptionLine =
    "И задумался Вася над этим вариантом... и вспомнил, что его и нету. Попробуйте ещё раз."_line;
inline constexpr StoryLine kRestartPromptLine =
    "Хотите снова пройти игру с первого уровня? Escape - выйти из игры, любая другая кнопка - рестарт."_line;

class SceneOutcome {
 public:
  enum class Kind : std::uint8_t { kHandOver, kRestart, kEndProgram };

  static constexpr SceneOutcome HandOver(SceneId next) { return {Kind::kHandOver, next}; }
  static constexpr SceneOutcome Restart() { return {Kind::kRestart, SceneId::SpaceQuiz}; }
  static constexpr SceneOutcome EndProgram() { return {Kind::kEndProgram, SceneId::SpaceQuiz}; }

  constexpr Kind kind() const { return kind_; }
  // The scene handed over to; meaningful only for kHandOver.
  constexpr SceneId next() const { return next_; }
  constexpr bool operator==(const SceneOutcome&) const = default;

 private:
  constexpr SceneOutcome(Kind kind, SceneId next) : kind_(kind), next_(next) {}
  Kind kind_;
  SceneId next_;
};

class Toolkit {
 public:
  explicit Toolkit(ConsoleWindow& console) : console_(console) {}

  // The only game state: the hero still carries his five loaves.
  bool HasBread = true;

  // Prints each line in order, unchanged.
  void ShowLines(std::initializer_list<StoryLine> lines);
  // Waits for one key and discards it; prints nothing.
  void Pause();
  // Waits for one key and returns its character; nothing is echoed.
  unsigned char ReadChoice();
  // The answer to a key the current menu does not list.
  void NoSuchOption();
  // The restart prompt after a death: Escape ends the program, any other key restarts.
  SceneOutcome OfferRestart();
  // Prints an ending's closing lines, waits for one key and ends the program.
  SceneOutcome TheEnd(std::initializer_list<StoryLine> lines);
  // Reads a typed line up to Enter and returns the first whole number in it, discarding
  // the rest of the line. Blank and empty lines are passed over. Throws RunTimeError
  // (code 106) when the word typed is not a whole number.
  std::int32_t ReadNumberLine();
  // The same reading, with nothing instead of the run-time error: for a menu that asks
  // again rather than ending the game.
  std::optional<std::int32_t> TryReadNumberLine();

 private:
  // Whether the next read asks again what the no-such-option line answered.
  Asked TakeAsked();

  ConsoleWindow& console_;
  bool asked_again_ = false;
};

using Scene = SceneOutcome (*)(Toolkit&);
using SceneTable = std::array<Scene, kSceneCount>;

// Runs scenes one after another from `first` until one ends the program. Iterative:
// hand-overs and restarts never nest, and nothing is kept from one scene to the next.
void PlayLoop(Toolkit& toolkit, const SceneTable& scenes, SceneId first);

}  // namespace kvarbunya
