// Every road through the meeting with the stranger: what is printed between the waits,
// how the scene ends, and whether Vasya still has his bread.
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

// The scene's opening, up to the main menu's wait.
const Chunks kOpening = {
    {
        "Именно этот вопрос и задали нашему герою на знаменитой телевикторине. Но ведущий верного ответа",
        "не засчитал, а вместо этого пустился прыгать и скакать, выкрикивая что-то несусветное и тыча",
        "герою в глаза чем-то синим и вонючим. Наш герой заорал и проснулся.",
    },
    {
        "День начинался странно. Пытаясь выкинуть ведущего из головы, наш герой (назовем его Васей - вы",
        "ведь не против? Вот и славно) шел из магазина домой, нагруженный пятью булками хлеба.",
        "Вдруг из-под земли вылез мужичок и уставился на него в упор.",
        "«Интригующе», - подумал про себя Вася.",
    },
    {
        "Напоминаю: компьютерная игра в издевательство над клавиатурой продолжается.",
        "Что же делать Васе?",
        "1. Убежать",
        "2. Яростно защищаться от незнакомца пятью булками свежего черного хлеба высшего сорта весом по",
        "0,8 кг булка",
        "3. Пойти дальше",
        "4. Спросить у незнакомца дорогу",
        "5. Поиграть с ним в гляделки",
    },
};
// The keys that pass the two pauses before the main menu.
const std::string kPastOpening = "  ";

const Lines kFlight = {
    "Вася обратился в бегство, и на этом все приключения закончились. Можете закрывать программу.",
    kRestartPrompt,
};
const Lines kPrison = {
    "Вы забили незнакомца насмерть, и вас посадили в тюрьму. И ведь самообороной тут даже не пахло!",
    "Какой же вы кровожадный! А страдает, как всегда, бедный Вася.",
    kRestartPrompt,
};
const Lines kTornApart = {
    "Стоило Васе сделать шаг, как незнакомец набросился на него и разорвал на куски. На мелкие куски.",
    "Вот и сходил за хлебушком.",
    kRestartPrompt,
};
const Chunks kAskTheWay = {
    {"«Проваливай отсюда...» - буркнул незнакомец."},
    {
        "Что делать дальше?",
        "1. Идти.",
        "2. Играть в гляделки.",
        "3. Накормить хлебушком бедного мужичка.",
    },
};
const Chunks kBreadGift = {
    {"Умяв все пять булок, незнакомец сказал:"},
    {"- Интересный вы человек. За это я дарю вам свою Кварбуню."},
    {"С этими словами он вытащил из кармана длинную синюю конечность и вручил ее Васе."},
    {
        "- Сходите-ка к Черту на Кулички и заберите у него вторую такую же: на трехногой лошади далеко",
        "не уедешь. Принесете мне обе - заплачу щедро.",
        "Договорились?",
        "1. Да.",
        "2. Нет.",
    },
};
const Lines kDealRefused = {"Ну, нет так нет.", kRestartPrompt};

// The staring contest; the two roads differ only in the spacing of two lines.
Chunks StaringContest(const std::string& acceptance, const std::string& speech_opening) {
  return {
      {
          "Вася давно слыл чемпионом города по гляделкам: он мог часами смотреть врагу в глаза, потому что",
          "умел спать с открытыми глазами. Последнего соперника он одолел еще в десятом классе и с тех пор",
          "тосковал без достойных противников. Но и незнакомец оказался не лыком шит.",
      },
      {"Лишь когда в полночь Большой Колокол разбудил весь город, незнакомец моргнул и сказал:"},
      {acceptance},
      {"Не отрывая глаз от Васиных, незнакомец вытащил из кармана длинную синюю конечность и продолжил:"},
      {
          speech_opening + "Вижу, взгляд у вас могучий - он и будет вашим оружием. А поможет вам вот это: Кварбуня.",
          "Я хочу, чтобы вы пошли к Черту на Кулички и победили его. Вы ведь играли в Doom? По глазам видно,",
          "что играли. Так вот, я отдаю вам эту конечность, а вы ступайте к Черту и любой ценой добудьте у него",
          "вторую такую же, а то конь у меня уже прихрамывает.",
      },
  };
}
const Chunks kContestFromMainMenu = StaringContest("- Ну что ж,вы мне подходите.", "- ");
const Chunks kContestFromWayMenu = StaringContest("- Ну что ж, вы мне подходите.", "-");
// The keys that pass the contest's five pauses.
const std::string kPastContest = "12345";

const SceneOutcome kToDarkness = SceneOutcome::HandOver(SceneId::DarknessScene);

struct Road {
  const char* name;
  std::string keys;  // after the two pauses of the opening
  Chunks chunks;     // after the opening's three chunks
  SceneOutcome outcome;
  bool has_bread;  // when the scene ends
};

// Each wait ends a chunk; the last chunk is what printed after the last key.
const Road kRoads[] = {
    {"flight", "1\x1b", {kFlight, kNothing}, SceneOutcome::EndProgram(), true},
    {"prison", "2r", {kPrison, kNothing}, SceneOutcome::Restart(), true},
    {"torn apart", "3\x1b", {kTornApart, kNothing}, SceneOutcome::EndProgram(), true},
    {"flight from the way menu", "4 1 ", kAskTheWay + Chunks{kFlight, kNothing}, SceneOutcome::Restart(), true},
    {"contest from the way menu", "4 2" + kPastContest, kAskTheWay + kContestFromWayMenu + Chunks{kNothing},
     kToDarkness, true},
    {"deal accepted", "4 3   1", kAskTheWay + kBreadGift + Chunks{kNothing}, kToDarkness, false},
    {"deal refused", "4 3   2\x1b", kAskTheWay + kBreadGift + Chunks{kDealRefused, kNothing},
     SceneOutcome::EndProgram(), false},
    {"contest from the main menu", "5" + kPastContest, kContestFromMainMenu + Chunks{kNothing}, kToDarkness, true},

    // Unlisted keys are answered at the menu where they were pressed, which is not printed again.
    {"unlisted keys at the main menu", "\x1b" "06a.5" + kPastContest,
     Chunks{{kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}} +
         kContestFromMainMenu + Chunks{kNothing},
     kToDarkness, true},
    {"unlisted keys at the way menu, then its own option 2", "4 45\x1b" "2" + kPastContest,
     kAskTheWay + Chunks{{kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}} + kContestFromWayMenu +
         Chunks{kNothing},
     kToDarkness, true},
    {"unlisted keys at the deal", "4 3   3459\x1b" "1",
     kAskTheWay + kBreadGift +
         Chunks{{kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, kNothing},
     kToDarkness, false},
};

TEST(StrangerSceneTest, EveryRoad) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    const auto run = RunScene(StrangerScene, true, Keys(kPastOpening + road.keys));
    EXPECT_EQ(run.chunks, kOpening + road.chunks);
    EXPECT_EQ(run.outcome, std::optional(road.outcome));
    EXPECT_EQ(run.has_bread, road.has_bread);
  }
}

TEST(StrangerSceneTest, PauseKeysAreNeverTakenAsChoices) {
  // "2" at the pauses would be the prison if a pause passed its key on to the menu.
  const auto run = RunScene(StrangerScene, true, Keys("2\x1b" "5" "22222"));
  EXPECT_EQ(run.chunks, kOpening + kContestFromMainMenu + Chunks{kNothing});
  EXPECT_EQ(run.outcome, std::optional(kToDarkness));
}

TEST(StrangerSceneTest, TheBreadIsGoneAsSoonAsTheGiftIsChosen) {
  // The run stops at the first pause of the gift, before the deal is answered.
  const auto run = RunScene(StrangerScene, true, Keys(kPastOpening + "4 3"));
  EXPECT_EQ(run.outcome, std::nullopt);
  EXPECT_FALSE(run.has_bread);
  EXPECT_EQ(run.chunks.back(), kNothing);
  EXPECT_EQ(run.chunks[run.chunks.size() - 2], kBreadGift.front());
}

}  // namespace
}  // namespace kvarbunya
