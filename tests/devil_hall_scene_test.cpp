// Every road out of the devils' hall, with and without the bread: what is printed
// between the waits, how the scene ends, and that the bread is never touched here.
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

const Lines kNothing = {};
const Lines kOneNoSuchOption = {kNoSuchOption};

// The shout, its pause, the answer and the menu, up to the menu's wait.
const Chunks kOpening = {
    {"- Простите великодушно, мне нужна Кварбуня! - крикнул Вася на весь зал."},
    {
        "- Идите к Черту! - ответили Васе.",
        "1. Спросить дорогу до Черта, на Кулички",
        "2. Идти по воле сердца",
        "3. Плюнуть на все и пойти домой",
    },
};

// The key that passes the pause after the shout; it would go home if the menu took it.
const std::string kPastShout = "3";

const Lines kNoWayHome = {
    "А домой Вася, между прочим, не пойдет - я совсем забыл вам сказать.",
    "Жаль, конечно, но от этого варианта придется отказаться. Вернитесь и попробуйте еще раз.",
    kRestartPrompt,
};

// The meeting's first five beats, each ending at a pause: the two variants share the
// first and the fourth line and swap the speakers of the others.
Chunks MeetingBeats(const std::string& remarked_by, const std::string& agreed_by, const std::string& question) {
  return {
      {"Вася пошел туда, куда звало сердце, и с разбегу наткнулся на КиберДемона."},
      {"- А вы ведь не местный, - заметил " + remarked_by + "."},
      {"- Не местный, - согласился " + agreed_by + "."},
      {"Они посмотрели друг на друга, и каждый понял: один из них - пришелец."},
      {question},
  };
}
const Chunks kMeetingWithBread =
    MeetingBeats("Вася", "КиберДемон", "Но почему Вася наткнулся именно на КиберДемона?") +
    Chunks{
        {
            "- Хлеб! - вскричал КиберДемон. - Я знаю, зачем ты пришел: убить меня этими булками, этими",
            "аппетитными булками по 0,8 кг каждая! - простонал он и умер от голода.",
        },
        {
            "Вася предусмотрительно отошел на безопасное расстояние и спросил дорогу до Черта на Куличках.",
            "Советую и вам убраться от КиберДемона подальше, пока он не ожил.",
        },
    };
const Chunks kMeetingWithoutBread =
    MeetingBeats("КиберДемон", "Вася", "Но почему КиберДемон наткнулся именно на Васю?") +
    Chunks{{
        "КиберДемон поразмыслил над этим вопросом и от греха подальше превратил Васю в себе подобного.",
        "Вася благодарит вас за такую подлянку. Возвращайтесь и подумайте, что вы сделали не так.",
        kRestartPrompt,
    }};

const SceneOutcome kToKulichki = SceneOutcome::HandOver(SceneId::KulichkiScene);

struct Road {
  const char* name;
  Bread bread;       // on entering the scene; kEither runs the road once with each
  std::string keys;  // after the opening's pause
  Chunks chunks;     // after the opening
  SceneOutcome outcome;
};

// Each wait ends a chunk; the last chunk is what printed after the last key.
const Road kRoads[] = {
    {"asking the way", Bread::kEither, "1", {kNothing}, kToKulichki},
    {"the heart, with the bread", Bread::kWith, "2" "3213\x1b" "1\r", kMeetingWithBread + Chunks{kNothing},
     kToKulichki},
    {"the heart, without the bread", Bread::kWithout, "2" "12\x1b" "31" "r",
     kMeetingWithoutBread + Chunks{kNothing}, SceneOutcome::Restart()},
    {"going home", Bread::kEither, "3\x1b", {kNoWayHome, kNothing}, SceneOutcome::EndProgram()},

    // Unlisted keys are answered at the menu, which is not printed again.
    {"unlisted keys at the menu", Bread::kEither, "\x1b" "049a.\r1",
     {kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption, kOneNoSuchOption,
      kOneNoSuchOption, kNothing},
     kToKulichki},
};

TEST(DevilHallSceneTest, EveryRoad) {
  for (const Road& road : kRoads) {
    for (const bool has_bread : BreadsFor(road.bread)) {
      SCOPED_TRACE(WithBread(road.name, has_bread));
      const auto run = RunScene(DevilHallScene, has_bread, Keys(kPastShout + road.keys));
      EXPECT_EQ(run.chunks, kOpening + road.chunks);
      EXPECT_EQ(run.outcome, std::optional(road.outcome));
      EXPECT_EQ(run.has_bread, has_bread);  // the hall never touches the bread
    }
  }
}

}  // namespace
}  // namespace kvarbunya
