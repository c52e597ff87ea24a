// Every ending at Kulichki, with and without the bread: what is printed between the
// waits, that each one ends the program after "THE END", and that the bread is never
// touched here.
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

const std::string kTheEnd = "THE END";
const Lines kNothing = {};
const Lines kOneNoSuchOption = {kNoSuchOption};

// The arrival's seven paced lines, then the question with the menu, up to its wait.
const Chunks kOpening = {
    {"На Куличках было пусто. Подозрительно пусто."},
    {"- ЗАЧЕМ ТЫ ЯВИЛСЯ СЮДА, СМЕРТНЫЙ?! - прогремел голос."},
    {"- Я ищу Черта на Куличках, - ответил Вася."},
    {"- Ой, так это же я, - смутился голос."},
    {"- Мне нужна Кварбуня, - сказал Вася."},
    {"- Зачем?"},
    {"- Одна у меня уже есть, а нужно две. И еще я домой хочу, - объяснил Вася."},
    {
        "- А еще что ты хочешь?",
        "1. Миллион евро в мелких купюрах наличными, пять миллиардов на счет в швейцарском банке, дом на",
        "Мальдивах и вертолет.",
        "2. Девушку красивую и умную.",
        "3. Ни черта мне от тебя, Черт, не надо.",
    },
};
// The keys that pass the arrival's pauses; the last one would be a choice if the menu took it.
const std::string kPastArrival = "1 2\x1b" "3\r" "2";

const Lines kRichesArrival = {
    "Вася моргнул - и был уже дома, только дом его теперь стоял на Мальдивах.",
    "На пороге его поджидал незнакомец.",
    "Вася молча сунул ему Кварбуни и откланялся, пропустив мимо ушей вопли о том, что обе левые.",
};
const Chunks kRichesWithBread = {
    kRichesArrival,
    {"А свой черный хлеб, по 0,8 кг булка, Вася оставил себе на память.", kTheEnd},
};
const Chunks kRichesWithoutBread = {
    kRichesArrival,
    {"Прожил Вася долго, но на Мальдивах ему страшно не хватало родного черного хлеба, по 0,8 кг булка.", kTheEnd},
};

const std::string kKatyaAppears =
    "Рядом с Васей материализовалась девушка неслыханной красоты, и тут Вася сообразил, что стоит";
const Chunks kHerName = {{"- Как вас зовут? - выдавил из себя Вася."}, {"- Катя."}};
const Lines kStrangersOutburst = {"- Да на кой мне две левые?! Мне правая была нужна!"};
const Chunks kKatyaWithBread =
    Chunks{{
        kKatyaAppears,
        "перед ней чумазый, с хлебом и какой-то синей Кварбуней в руках, а впечатление-то произвести",
        "как-то надо.",
    }} +
    kHerName +
    Chunks{
        {"- А вы есть не хотите? - спросил наш незадачливый герой."},
        {"- Хочу, - сказала Катя и в один присест съела весь хлеб, который Вася так долго таскал с собой."},
        {
            "В тот же миг они перенеслись к Васе домой, и рядом как из-под земли вырос незнакомец. Вася вручил ему",
            "обе Кварбуни, а тот отшвырнул их в сторону и завопил:",
        },
        kStrangersOutburst,
        {"Незнакомец выхватил нож и хотел было зарезать Васю, но Катя ловко взяла его на болевой."},
        {"Мораль: люди, изучайте приемы самообороны!", "Да, кстати: поздравляю! Вы прошли этот квест!", kTheEnd},
    };
const Chunks kKatyaWithoutBread =
    Chunks{{
        kKatyaAppears,
        "перед ней чумазый, с одной только синей Кварбуней в руках, а впечатление произвести как-то надо.",
    }} +
    kHerName +
    Chunks{
        {"Что говорить дальше, Вася не знал и только смотрел на нее, пока она не выпалила:"},
        {"- А у вас поесть ничего не найдется? Я такая голодная!"},
        {
            "Вася честно признался, что не найдется, и девушка съела Васю.",
            "Эх, были бы с ним его верные пять булок хлеба!",
        },
        {"Мораль: при знакомстве все пригодится.", kTheEnd},
    };
const Chunks kNothingWanted = {
    {
        "Вася вернулся домой с двумя Кварбунями в руках. Там его встретил незнакомец. Вася отдал ему",
        "обе, а тот отшвырнул их в сторону и завопил:",
    },
    kStrangersOutburst,
    {
        "И зарезал Васю. Вот такая игра. Вообще-то вы выиграли: Вася ведь добрался до дома.",
        "Просто концовка вышла не самая лучшая.",
        kTheEnd,
    },
};

struct Road {
  const char* name;
  Bread bread;       // kEither runs the road once with each
  std::string keys;  // from the menu on
  Chunks chunks;     // after the menu; every road ends the program after "THE END"
};

// Each wait ends a chunk; the last chunk is what printed after the last key. Digits at
// the pauses show that a pause never passes its key on to the menu.
const Road kRoads[] = {
    {"riches with the bread", Bread::kWith, "1" "3" "\x1b", kRichesWithBread + Chunks{kNothing}},
    {"riches without the bread", Bread::kWithout, "1" "2" "1", kRichesWithoutBread + Chunks{kNothing}},
    {"Katya with the bread", Bread::kWith, "2" "1231231" "2" "3", kKatyaWithBread + Chunks{kNothing}},
    {"Katya without the bread", Bread::kWithout, "2" "123123" "\x1b", kKatyaWithoutBread + Chunks{kNothing}},
    {"nothing wanted", Bread::kEither, "3" "12" "r", kNothingWanted + Chunks{kNothing}},

    // Unlisted keys are answered at the menu, which is not printed again.
    {"unlisted keys at the menu", Bread::kEither, "\x1b\r" "0459a." "3" "  " " ",
     Chunks{kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption,
            kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption} +
         kNothingWanted + Chunks{kNothing}},
};

TEST(KulichkiSceneTest, EveryEnding) {
  for (const Road& road : kRoads) {
    for (const bool has_bread : BreadsFor(road.bread)) {
      SCOPED_TRACE(WithBread(road.name, has_bread));
      const auto run = RunScene(KulichkiScene, has_bread, Keys(kPastArrival + road.keys));
      EXPECT_EQ(run.chunks, kOpening + road.chunks);
      EXPECT_EQ(run.outcome, std::optional(SceneOutcome::EndProgram()));
      EXPECT_EQ(run.has_bread, has_bread);  // Katya eats the bread in the story, not in the game state
    }
  }
}

}  // namespace
}  // namespace kvarbunya
