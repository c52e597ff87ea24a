// Every road past the monster, with and without the bread: what is printed between the
// waits, how the scene ends, and whether Vasya still has his bread.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Bread;
using test_support::BreadsFor;
using test_support::Keys;
using test_support::WithBread;
using test_support::RunScene;
using test_support::Chunks;
using test_support::kNoSuchOption;
using test_support::kRestartPrompt;
using test_support::Lines;

// The empty chunk that closes a road whose last key prints nothing more. For "2\r", the 2 prints
// kFlight up to the next wait, and Enter ends the scene in silence.
const Lines kNothing = {};
// The answer to one rejected key. Each such key ends in a new wait, so it needs a chunk of its
// own: "342 " without the bread expects two of these before kFlight.
const Lines kOneNoSuchOption = {kNoSuchOption};

// The opening and the main menu, up to its wait.
Chunks Opening(bool has_bread) {
  Lines menu = {
      "Вася пошел на рык и вскоре разглядел в темноте чудище: большое, мохнатое и, похоже, голодное.",
      "1. Поговорить",
      "2. Убежать",
  };
  // Options 3 and 4 are listed only with the bread. They join the same chunk because nothing waits
  // between them and option 2; without the bread, pressing them is answered like any unlisted key.
  if (has_bread) menu = menu + Lines{"3. Поиграть в гляделки", "4. Накормить"};
  return {menu};
}

// The talk's three paced remarks.
const Chunks kTalk = {
    {"- Ты кто? - вежливо поинтересовался Вася."},
    {"- Чудище я, - с достоинством ответило чудище."},
    {"- А имя у тебя есть? - не унимался Вася."},
};
// Shared start of the two chunks below. Constants at namespace scope are initialised in the order
// they are defined, so this one has to stay above them.
const Lines kMonsterReply = {
    "- А на что мне имя? Все, кто меня видит, орут «Чудище!» и разбегаются. А я их ем.",
    "Давай-ка я и тебя съем, а то больно ты разговорчивый.",
};
// Without the bread the talk offers no menu: the reply runs straight into the death, with no wait
// between, so both belong to one chunk.
const Lines kEatenInTalk = kMonsterReply + Lines{
    "Возразить Вася не успел: чудище его съело. Вот и поговорили.",
    kRestartPrompt,
};
const Lines kTalkMenu = kMonsterReply + Lines{
    "1. Предложить хлебушек",
    "2. Убежать, пока не поздно",
    "3. Гордо подчиниться воле, надеясь застрять в горле у чудища",
};
const Lines kThroat = {
    "Маневр не удался: горло у чудища оказалось гладким, как каток, - не зацепишься. Прощай, Вася.",
    kRestartPrompt,
};
// Reached by 4 at the main menu or by 1 at the talk menu. The bread is gone from here on,
// whichever option is chosen next.
const Lines kFed = {
    "Чудище слопало все пять булок, запило их водой из пруда, что был тут же под боком, и сказало:",
    "- За это я покажу тебе дорогу на Кулички. Короче, на пятый уровень. Пойдешь?",
    "1. Идти на пятый уровень",
    "2. Не быть",
};
// Two chunks, because the refusal has a pause before the defeat. After "42", one key passes that
// pause and another answers the restart prompt.
const Chunks kNotBeing = {
    {"- Ну, не хочешь - как хочешь, - зевнуло чудище и улеглось спать."},
    {
        "Ну и зачем вы так? Бедному Васе и без того несладко, а вы ему жизнь еще больше усложняете.",
        "Игра проиграна. Возвращайтесь и на этот раз выберите правильно.",
        kRestartPrompt,
    },
};
// Running ends the same way from the main menu and from the talk menu, and the bread stays with
// Vasya in both cases.
const Lines kFlight = {
    "Чудище в два прыжка догнало Васю, разорвало на куски и съело самый большой.",
    "Мораль: не бегайте от чудищ - они все равно быстрее.",
    kRestartPrompt,
};
const Lines kStaring = {
    "Через час чудище не выдержало, заморгало и убежало. Путь свободен. Куда теперь?",
    "1. Идти дальше",
    "2. Вернуться назад и поискать другой путь",
};
// Expected as a last chunk with no kNothing after it: the scene prints this line and hands over
// without another wait.
const Lines kHall = {"Вася вышел в большой зал, где скакали черти и летали комары."};
// Going back leads to the restart prompt, not to an earlier scene. There Escape ends the program,
// while at the menus it is just an unlisted key.
const Lines kNoOtherWay = {
    "Другого пути Вася не нашел, так что придется вам перезапустить игру и вернуться назад по-настоящему.",
    kRestartPrompt,
};

// The keys that pass the talk's three pauses: each would be a choice at the talk menu
// that follows if a pause handed its key on.
const std::string kPastTalk = "3\x1b" "2";

const SceneOutcome kToKulichki = SceneOutcome::HandOver(SceneId::KulichkiScene);
const SceneOutcome kToDevilHall = SceneOutcome::HandOver(SceneId::DevilHallScene);

// Measured against the bread on entry, so one value serves a kEither road in both of its runs.
enum class BreadAfter { kAsOnEntry, kGone };

// One walk through the scene and all it should leave behind. The table fills the fields by
// position, so their order here must match its rows.
struct Road {
  const char* name;
  Bread bread;       // on entering the scene; kEither runs the road once with each
  // A hex escape swallows any hex digits that follow it, so Escape before a digit is split into
  // two literals, as in "\x1b" "01".
  std::string keys;  // from the main menu on
  // Holds as many chunks as there are keys: the menu's own chunk comes from Opening, and each key
  // starts another. "31" gives kStaring, then kHall.
  Chunks chunks;     // after the main menu
  SceneOutcome outcome;
  BreadAfter bread_after;
};

// Each wait ends a chunk; the last chunk is what printed after the last key.
const Road kRoads[] = {
    {"talking without the bread", Bread::kWithout, "1" + kPastTalk + "r",
     kTalk + Chunks{kEatenInTalk, kNothing}, SceneOutcome::Restart(), BreadAfter::kAsOnEntry},
    {"talking, offering the bread, on to the fifth level", Bread::kWith, "1" + kPastTalk + "11",
     kTalk + Chunks{kTalkMenu, kFed, kNothing}, kToKulichki, BreadAfter::kGone},
    {"talking, offering the bread, not being", Bread::kWith, "1" + kPastTalk + "121\x1b",
     kTalk + Chunks{kTalkMenu, kFed} + kNotBeing + Chunks{kNothing}, SceneOutcome::EndProgram(),
     BreadAfter::kGone},
    {"talking, then running while there is time", Bread::kWith, "1" + kPastTalk + "2 ",
     kTalk + Chunks{kTalkMenu, kFlight, kNothing}, SceneOutcome::Restart(), BreadAfter::kAsOnEntry},
    {"talking, then proudly obeying", Bread::kWith, "1" + kPastTalk + "3\x1b",
     kTalk + Chunks{kTalkMenu, kThroat, kNothing}, SceneOutcome::EndProgram(), BreadAfter::kAsOnEntry},
    {"running", Bread::kEither, "2\r", {kFlight, kNothing}, SceneOutcome::Restart(), BreadAfter::kAsOnEntry},
    {"staring, then on into the hall", Bread::kWith, "31", {kStaring, kHall}, kToDevilHall,
     BreadAfter::kAsOnEntry},
    {"staring, then back", Bread::kWith, "32\x1b", {kStaring, kNoOtherWay, kNothing},
     SceneOutcome::EndProgram(), BreadAfter::kAsOnEntry},
    {"feeding, on to the fifth level", Bread::kWith, "41", {kFed, kNothing}, kToKulichki, BreadAfter::kGone},
    {"feeding, not being", Bread::kWith, "42" "2" "0", Chunks{kFed} + kNotBeing + Chunks{kNothing},
     SceneOutcome::Restart(), BreadAfter::kGone},

    // Unlisted keys are answered at the menu where they were pressed, which is not printed again.
    {"unlisted keys at the main menu", Bread::kEither, "\x1b" "059a.2 ",
     {kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption,
      kOneNoSuchOption, kFlight, kNothing},
     SceneOutcome::Restart(), BreadAfter::kAsOnEntry},
    {"the hidden options 3 and 4 without the bread", Bread::kWithout, "342 ",
     {kOneNoSuchOption, kOneNoSuchOption, kFlight, kNothing}, SceneOutcome::Restart(), BreadAfter::kAsOnEntry},
    {"unlisted keys at the talk menu", Bread::kWith, "1" + kPastTalk + "4\x1b" "011",
     kTalk + Chunks{kTalkMenu, kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption, kFed, kNothing},
     kToKulichki, BreadAfter::kGone},
    {"unlisted keys at the fifth-level menu", Bread::kWith, "43\x1b" "01",
     {kFed, kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption, kNothing}, kToKulichki, BreadAfter::kGone},
    {"unlisted keys at the way-is-free menu", Bread::kWith, "33\x1b" "1",
     {kStaring, kOneNoSuchOption, kOneNoSuchOption, kHall}, kToDevilHall, BreadAfter::kAsOnEntry},
};

TEST(MonsterSceneTest, EveryRoad) {
  for (const Road& road : kRoads) {
    for (const bool has_bread : BreadsFor(road.bread)) {
      // All roads share the checks below, so the trace is what tells which road, and which bread,
      // a failure belongs to.
      SCOPED_TRACE(WithBread(road.name, has_bread));
      const auto run = RunScene(MonsterScene, has_bread, Keys(road.keys));
      // The opening is rebuilt for each run because its menu depends on has_bread, while
      // road.chunks must hold for both runs of a kEither road.
      EXPECT_EQ(run.chunks, Opening(has_bread) + road.chunks);
      // Compared as an optional, so a run that left no outcome fails here instead of being read as
      // one.
      EXPECT_EQ(run.outcome, std::optional(road.outcome));
      // True only if Vasya came with bread and the road keeps it. Entering without it expects
      // false whatever bread_after says, so a scene that handed out bread would fail.
      EXPECT_EQ(run.has_bread, has_bread && road.bread_after == BreadAfter::kAsOnEntry);
    }
  }
}

}  // namespace
}  // namespace kvarbunya
