// Every road out of the darkness, with and without the bread: what is printed between
// the waits, how the scene ends, and whether Vasya still has his bread.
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

// An empty chunk: a key was taken and nothing was printed before the next wait or the scene's
// return. The death roads end with it, because the key that answers the restart prompt ends the
// scene without another line.
const Lines kNothing = {};

// The opening and the main menu, each ending at a wait.
Chunks Opening(bool has_bread) {
  // This chunk ends at the scene's pause, before the menu is shown, which is why the test has to
  // send one extra key ahead of a road's own keys. Its third line depends on the bread.
  Lines opening = {
      "Вася очнулся в кромешной темноте. Незнакомец исчез, да и в гляделки играть было не с кем: темнота",
      "таращилась на него со всех сторон сразу, а за фальстарт ее не оштрафуешь.",
      has_bread ? "В руках были только 5 булок хлеба и Кварбуня." : "В руках была только Кварбуня.",
  };
  Lines menu = {
      "Где-то справа раздался рык. Второй раз за игру спрашиваю вас: что делать будем?",
      "1. Сидеть на месте",
      "2. Идти на рык",
      "3. Идти в другую сторону, только бы подальше отсюда",
      "4. Прыгать на месте",
  };
  // Without the bread the fifth option isn't listed, and pressing 5 must then get the same answer
  // as an unlisted key; the "hidden option 5" road checks that.
  if (has_bread) menu.push_back("5. Подманить рычащего с помощью хлебушка");
  return {opening, menu};
}

// The outer braces make a list of one chunk, so a passage that leads to a further menu can be
// joined to the rest of its road with +.
const Chunks kDayWithBread = {{
    "Целые сутки Вася просидел на одном месте, налегая на хлеб и запивая его водичкой, капавшей сверху.",
    "Посидеть еще или уже пойти?",
    "1. Идти",
    "2. Сидеть",
}};
// A death passage is a single chunk that includes the restart prompt, since the scene doesn't wait
// between the two.
const Lines kStarved = {
    "Вы с Васей сидели и сидели, пока Вася не умер с голоду. Эх, жалко парня.",
    kRestartPrompt,
};
// The same key 1 that gives a day with the bread leads here without it, straight to the restart
// prompt with no menu in between.
const Lines kPoisoned = {
    "Весь день Вася просидел на месте, жуя неизвестно что и ловя ртом капли воды с потолка, пока",
    "оттуда не закапал яд. Вася отравился, а вы проиграли.",
    kRestartPrompt,
};
// Reached two ways: by 3 at the main menu, or by 1 after the day with the bread. Both must print
// the same passage and offer the same three endings.
const Chunks kWandering = {{
    "Долго бродил Вася в темноте, пока во что-то не влип. После тщетных попыток освободиться он понял,",
    "что надо действовать. А как именно - решайте сами: после долгого сидения на одном месте Вася",
    "растерял всякую охоту думать своей головой.",
    "1. Звать на помощь",
    "2. Ждать конца света",
    "3. Тупо липнуть",
}};
const Lines kEaten = {
    "На помощь подоспели людоеды и съели Васю.",
    "Пока его переваривают, у вас есть целый час. Советую бежать.",
    kRestartPrompt,
};
const Lines kEndOfTheWorld = {
    "Конец света наступил как-то сразу. Вася, видя, что выбираться больше некуда, устроился поудобнее",
    "и прилип окончательно. До свидания, с вами была игра «Кварбуня».",
    kRestartPrompt,
};
const Lines kStuck = {"Вася лип, лип, да и умер с голоду.", kRestartPrompt};
const Chunks kCauldron = {{
    "Пол под Васей провалился, и он рухнул прямо в большой пустой котел, по счастью, ничего не сломав.",
    "Отсюда надо выбираться. Но как?",
    "1. Использовать Кварбуню",
    "2. Позвать на помощь",
    "3. Ждать",
}};
// No restart prompt and no pause follow, so this is the last chunk of its road: the scene hands
// over right after printing it.
const Lines kClimbOut = {
    "Кварбуня отлично ходит по стенам, так что Вася легко взобрался на край котла и увидел рядом лестницу.",
    "Спустившись по ней, он немного поплутал по коридорам, пока не",
};
const Lines kFined = {
    "На крики сбежались черти, влепили Васе крупный штраф за порчу казенного имущества и отобрали",
    "все вещи и деньги. Голый и нищий, он скитался по подземным коридорам, пока не стал сгорбленным,",
    "синим и квакающим. Вот что бывает, когда надеешься на других.",
    kRestartPrompt,
};
const Lines kBoiled = {"В котел хлынула лава, и Вася сварился. Нехорошо получилось.", kRestartPrompt};
// This chunk ends at a pause, not a menu. The key after it prints nothing and hands over, so the
// road adds an empty chunk.
const Chunks kLureTheBeast = {{
    "На запах вкусненького и Васино «цып-цып-цып» из далекой тьмы вышел огромный зверь и разом схрумкал",
    "весь хлеб. Воды поблизости не нашлось, и зверь тут же помер от жажды.",
    "Так что путь на четвертый уровень свободен.",
}};
// What one unlisted key adds to a road. As the chunk holds just the answer, a scene that printed
// its menu again would fail the comparison.
const Chunks kOneNoSuchOption = {{kNoSuchOption}};

struct Road {
  const char* name;
  Bread bread;       // on entering the scene; kEither runs the road once with each
  // For example, "12\x1b" is a day with the bread, sitting on until Vasya starves, then Escape at
  // the restart prompt.
  std::string keys;  // after the opening's pause
  // There is one chunk per character of the keys, holding what that key led to: "12\x1b" gives the
  // day, the starving and an empty chunk. Adding a key to a road means adding its chunk too.
  Chunks chunks;     // after the main menu
  // After a death this follows from the last key: Escape gives EndProgram, and another key, such
  // as r or a space, gives Restart.
  SceneOutcome outcome;
};

// Each wait ends a chunk; the last chunk is what printed after the last key.
const Road kRoads[] = {
    {"a day with the bread, then on, calling for help", Bread::kWith, "111\x1b",
     kDayWithBread + kWandering + Chunks{kEaten, kNothing}, SceneOutcome::EndProgram()},
    {"a day with the bread, then on, the end of the world", Bread::kWith, "112r",
     kDayWithBread + kWandering + Chunks{kEndOfTheWorld, kNothing}, SceneOutcome::Restart()},
    {"a day with the bread, then on, sticking", Bread::kWith, "113 ",
     kDayWithBread + kWandering + Chunks{kStuck, kNothing}, SceneOutcome::Restart()},
    {"a day with the bread, then starving", Bread::kWith, "12\x1b", kDayWithBread + Chunks{kStarved, kNothing},
     SceneOutcome::EndProgram()},
    {"poisoned", Bread::kWithout, "1 ", {kPoisoned, kNothing}, SceneOutcome::Restart()},
    {"toward the roar", Bread::kEither, "2", {kNothing}, SceneOutcome::HandOver(SceneId::MonsterScene)},
    {"wandering, calling for help", Bread::kEither, "31\x1b", kWandering + Chunks{kEaten, kNothing},
     SceneOutcome::EndProgram()},
    {"wandering, the end of the world", Bread::kEither, "32r", kWandering + Chunks{kEndOfTheWorld, kNothing},
     SceneOutcome::Restart()},
    {"wandering, sticking", Bread::kEither, "33 ", kWandering + Chunks{kStuck, kNothing},
     SceneOutcome::Restart()},
    {"the cauldron, climbing out", Bread::kEither, "41", kCauldron + Chunks{kClimbOut},
     SceneOutcome::HandOver(SceneId::DevilHallScene)},
    {"the cauldron, calling for help", Bread::kEither, "42\x1b", kCauldron + Chunks{kFined, kNothing},
     SceneOutcome::EndProgram()},
    {"the cauldron, waiting", Bread::kEither, "430", kCauldron + Chunks{kBoiled, kNothing},
     SceneOutcome::Restart()},
    {"luring the beast", Bread::kWith, "5 ", kLureTheBeast + Chunks{kNothing},
     SceneOutcome::HandOver(SceneId::ImpsScene)},

    // Unlisted keys are answered at the menu where they were pressed, which is not printed again.
    {"unlisted keys at the main menu", Bread::kEither, "\x1b" "069a.2",
     kOneNoSuchOption + kOneNoSuchOption + kOneNoSuchOption + kOneNoSuchOption + kOneNoSuchOption +
         kOneNoSuchOption + Chunks{kNothing},
     SceneOutcome::HandOver(SceneId::MonsterScene)},
    {"the hidden option 5 without the bread", Bread::kWithout, "52", kOneNoSuchOption + Chunks{kNothing},
     SceneOutcome::HandOver(SceneId::MonsterScene)},
    {"unlisted keys at the day in one place", Bread::kWith, "13\x1b" "2 ",
     kDayWithBread + kOneNoSuchOption + kOneNoSuchOption + Chunks{kStarved, kNothing}, SceneOutcome::Restart()},
    {"unlisted keys at the wandering, then its own option 2", Bread::kEither, "34\x1b" "2 ",
     kWandering + kOneNoSuchOption + kOneNoSuchOption + Chunks{kEndOfTheWorld, kNothing},
     SceneOutcome::Restart()},
    {"unlisted keys at the cauldron", Bread::kEither, "45\x1b" "1",
     kCauldron + kOneNoSuchOption + kOneNoSuchOption + Chunks{kClimbOut},
     SceneOutcome::HandOver(SceneId::DevilHallScene)},
};

TEST(DarknessSceneTest, EveryRoad) {
  for (const Road& road : kRoads) {
    // A road marked kEither must print the same chunks after the main menu whether or not Vasya
    // has the bread; just the opening and the menu differ.
    for (const bool has_bread : BreadsFor(road.bread)) {
      SCOPED_TRACE(WithBread(road.name, has_bread));
      // The leading space answers the opening's pause, so the road's first key reaches the main
      // menu.
      const auto run = RunScene(DarknessScene, has_bread, Keys(" " + road.keys));
      // The lists are compared whole, so an extra, lost or misplaced wait fails here even when the
      // printed text is right.
      EXPECT_EQ(run.chunks, Opening(has_bread) + road.chunks);
      // The beast eats the bread; no other road touches it.
      const bool bread_after = has_bread && road.outcome != SceneOutcome::HandOver(SceneId::ImpsScene);
      EXPECT_EQ(run.has_bread, bread_after);
      // Equality covers the kind and the next scene, so a hand-over to the wrong scene fails too.
      EXPECT_EQ(run.outcome, std::optional(road.outcome));
    }
  }
}

}  // namespace
}  // namespace kvarbunya
