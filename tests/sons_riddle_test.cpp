// Every road through the devil's riddle of the three sons: what is printed between the
// waits, how the scene ends, and that the bread is left alone.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Keys;
using test_support::RunScene;
using test_support::Chunks;
using test_support::kNoSuchOption;
using test_support::kRestartPrompt;
using test_support::Lines;

const Lines kNothing = {};

// The changed task, the riddle, then the sandwich, the menu and the author's note.
const Chunks kOpening = {
    {
        "Так Вася и не смог ответить на вопрос, у которого был всего один возможный ответ. Черт, однако,",
        "сообразил, что начал заикаться, и быстренько сменил задание.",
    },
    {
        "- Есть у меня три сына. Одного я поймал в Вологде. Пойманный в Москве - купеческий сын, а пойманный",
        "в аду - Вася, достойный сын своих родителей. Как зовут двух других сыновей?",
    },
    {
        "Пока Вася думал, черт развернул бутерброд с кровяной колбасой и принялся трапезничать.",
        "Вася отметил про себя, а точнее про бутерброд: батон-то «Нарезной».",
        "1. Саня и Артем",
        "2. Дима и Оля",
        "3. Толя и Черт",
        "4. Черт знает, как их зовут",
        "5. Коля и Евлампий",
        "Примечание автора: этот вопрос не так уж нелогичен, как может показаться на первый взгляд.",
        "Просто логика здесь несколько иная.",
    },
};
// The keys that pass the two pauses before the menu.
const std::string kPastOpening = "\r ";

const Chunks kWrongCentury = {
    {
        "- Да какой же купец, тем более московский, назовет сына Артемом? Ты в каком веке живешь?",
        "И черт покатился со смеху.",
    },
    {"- В двадцать первом, - невинно ответил Вася."},
    {
        "- Старею, - признал черт. - Того сына я поймал еще в восемнадцатом веке, а то и в семнадцатом,",
        "уж не припомню. Надо бы перекусить, а то память совсем ни к черту.",
    },
    {
        "И съел Васю. Зато теперь черт накрепко запомнил, что съел его в двадцать первом веке.",
        "Вот так до некоторых созданий и доходит, который нынче век.",
        kRestartPrompt,
    },
    kNothing,
};
const Chunks kChoked = {
    {"Черт поперхнулся бутербродом."},
    {"- Ты что, сдурел? Я же пошутить хотел! Нет, такого извращенца я есть не стану."},
    {"И он съел вас. Даже имени не спросил.", kRestartPrompt},
    kNothing,
};
const Chunks kNamesake = {
    {"- У нас в аду с этим строго: тезок не едим, живем по понятиям, - отрезал черт."},
    {"И съел вас, то есть Васю.", kRestartPrompt},
    kNothing,
};
// Printed before the next key of the same menu; no wait of its own.
const Lines kHurryUp = {
    "Черт-то, конечно, знает, как их зовут, тут вы правы. Но сейчас он терпеливо ждет ответа, коротая",
    "время за компьютерной игрой. И если вы не хотите занять место его мышки, которая уже дымится от",
    "натуги, отвечайте побыстрее.",
};
const Chunks kWayOn = {
    {"И задумался Вася:"},
    {
        "«Первый сын из Вологды - имя у него должно быть простое, но тут годится любое. Второго поймали",
        "в Москве, и он купеческий сын, а купеческого сына, да еще московского, не назовут ни Артемом, ни",
        "Чертом. Остаются Оля и Евлампий. Евлампий мне как-то больше нравится».",
    },
    {"- Коля и Евлампий! - ответил он."},
    {"- Ты что, знаешь их?! - взревел черт."},
    {"- Нет."},
    {"- Черт!"},
    {"- Ну раз уж ты черт, так веди меня к Черту на Кулички, - подхватил Вася."},
    {"И Вася перешел на следующий уровень - к Черту на Кулички."},
    kNothing,
};
// The keys that pass the eight pauses of the way on.
const std::string kPastWayOn = "12345678";

const SceneOutcome kToWishList = SceneOutcome::HandOver(SceneId::WishList);

struct Road {
  const char* name;
  std::string keys;  // after the two pauses of the opening
  Chunks chunks;     // after the opening's three chunks
  SceneOutcome outcome;
};

// Each wait ends a chunk; the last chunk is what printed after the last key.
const Road kRoads[] = {
    {"Sanya and Artyom", "1" "   " "\x1b", kWrongCentury, SceneOutcome::EndProgram()},
    {"Sanya and Artyom, then a restart", "1" "555" "5", kWrongCentury, SceneOutcome::Restart()},
    {"Dima and Olya", "2" "  " "r", kChoked, SceneOutcome::Restart()},
    {"Tolya and Chert", "3" " " "\x1b", kNamesake, SceneOutcome::EndProgram()},
    {"Kolya and Evlampiy", "5" + kPastWayOn, kWayOn, kToWishList},

    // "4" only hurries the player on: the menu is not printed again and takes the next key.
    {"hurried once, then the way on", "4" "5" + kPastWayOn, Chunks{kHurryUp} + kWayOn, kToWishList},
    {"hurried three times, then the way on", "444" "5" + kPastWayOn,
     Chunks{kHurryUp, kHurryUp, kHurryUp} + kWayOn, kToWishList},
    {"hurried, then Dima and Olya", "4" "2" "  " " ", Chunks{kHurryUp} + kChoked, SceneOutcome::Restart()},

    // Unlisted keys are answered with the no-such-option line, and the menu is not printed again.
    {"unlisted keys, then the way on", "\x1b" "\r" "0" "6" "7" "8" "9" "a" "5" + kPastWayOn,
     Chunks{{kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption},
            {kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}} +
         kWayOn,
     kToWishList},
    {"unlisted keys and hurry-ups mixed, then Tolya and Chert", "0" "4" "\x1b" "4" "3" " " " ",
     Chunks{{kNoSuchOption}, kHurryUp, {kNoSuchOption}, kHurryUp} + kNamesake, SceneOutcome::Restart()},
};

TEST(SonsRiddleTest, EveryRoad) {
  // The scene is entered without bread and neither reads nor changes it, so even bread it is
  // never meant to see changes no line and comes out untouched.
  for (const bool has_bread : {false, true}) {
    for (const Road& road : kRoads) {
      SCOPED_TRACE(std::string(road.name) + (has_bread ? ", with bread" : ""));
      const auto run = RunScene(SonsRiddle, has_bread, Keys(kPastOpening + road.keys));
      EXPECT_EQ(run.chunks, kOpening + road.chunks);
      EXPECT_EQ(run.outcome, std::optional(road.outcome));
      EXPECT_EQ(run.has_bread, has_bread);
    }
  }
}

TEST(SonsRiddleTest, PauseKeysAreNeverTakenAsChoices) {
  // "3" at the opening's pauses, or at the pauses of the way on, would be the namesake's death
  // if a pause passed its key on to the menu.
  const auto run = RunScene(SonsRiddle, false, Keys("33" "5" "33333333"));
  EXPECT_EQ(run.chunks, kOpening + kWayOn);
  EXPECT_EQ(run.outcome, std::optional(kToWishList));
}

}  // namespace
}  // namespace kvarbunya
