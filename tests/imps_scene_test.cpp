// Every road through the begging imps, the chase and the thimble wager: what is printed
// between the waits, how the scene ends, and that the bread is left alone.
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

// The hall and the begging, one wait after each line, then the theft and the chase menu.
const Chunks kOpening = {
    {"Вася вышел в огромный зал, где вовсю скакали черти и летали комары."},
    {"Вдруг к нему подбежали чертята и принялись клянчить:"},
    {"- Дядь, дай копеечку!"},
    {"- Нету у меня копеечки, - сказал Вася."},
    {"- Ну тогда дай две копеечки!"},
    {"- И двух копеечек у меня нету, - ответил Вася."},
    {"- Жадина ты, дяденька. Ну дай три копеечки!"},
    {"- Нету у меня трех копеечек, - вздохнул Вася."},
    {
        "На трех рублях Вася заметил, что чертят вокруг поубавилось.",
        "На десяти рублях двадцати трех копейках остался всего один чертенок.",
        "Когда же Вася наконец рассвирепел и полез за Кварбуней, чтобы показать чертенку, чем богат,",
        "оказалось, что его самого обчистили до нитки. Увидев, что Вася все понял, чертенок дал деру.",
        "1. Бежать за чертенком",
        "2. Плюнуть на все и пойти домой",
    },
};
// The keys that pass the eight pauses before the chase menu.
const std::string kPastOpening = "12345678";

const Lines kNotGoingHome = {
    "А домой Вася, между прочим, не пойдет - я совсем забыл вам сказать.",
    "Жаль, конечно, но от этого варианта придется отказаться. Вернитесь и попробуйте еще раз.",
    kRestartPrompt,
};

// The chase, one wait after each beat, then the wager menu.
const Chunks kChase = {
    {"Вася настиг чертенка в последний миг: тот едва не юркнул в потайной лаз, который уже закрывался."},
    {"- Говори, куда вы дели мои вещи!"},
    {
        "Чертенок принялся оправдываться, сюсюкая, как младенец: «Дяденька, я нисего не тлогал, я нисего",
        "не понимаю!» Но после показательного пинка сознался:",
    },
    {"- Тут недалеко спрятали, - пробасил он. - Пойдемте, покажу."},
    {
        "Вася церемониться не стал: взял чертенка за шкирку и велел показывать дорогу.",
        "Вскоре они вышли к взрослому черту.",
    },
    {"- Отпусти моего сына, человек."},
    {"- Вещи верни, - ответил Вася."},
    {"- Значит, так: ты отпускаешь моего сына, а я..."},
    {"- ...отдаешь мне мои вещи, - закончил за него Вася."},
    {
        "- Нет. Я дам тебе один шанс их вернуть. Вот три наперстка: под один из них я кладу шарик.",
        "Уследишь, под каким он окажется, - получишь свою вещь обратно.",
    },
    {"- Никаких шариков. Отдавай по-хорошему, а то накостыляю обоим."},
    {"Тут чертенок вывернулся у Васи из рук и удрал."},
    {
        "- Выбора-то у тебя нет, - ухмыльнулся черт. - Я ставлю твою вещь, а ты ставишь себя.",
        "Идет?",
        "1. Да",
        "2. Нет",
    },
};
// The keys that pass the twelve pauses of the chase.
const std::string kPastChase = "abcdefghijkl";

const Lines kFattenedAndEaten = {
    "Вася остался жить у чертей навечно и ел черт знает что, потому что кормили его черти. А когда",
    "откормили, то съели. Конец игры.",
    kRestartPrompt,
};

// Agreeing, then the thimble question.
const Chunks kWager = {
    {"Делать нечего: наш герой согласился."},
    {
        "Даны три пронумерованных наперстка: 1, 1 и 1. Введите номер наперстка, в котором находится шарик.",
        "Чтобы сдаться, введите 0.",
    },
};

const Chunks kWon = {
    {"Вы ответили верно. Вася свободен!"},
    {
        "Так Вася вернул себе артефакт и добрался до Черта на Куличках, правда, уже без хлеба: где его",
        "потерял, Вася так и не вспомнил.",
    },
    kNothing,
};

const Chunks kTechnicalDefeat = {
    {"Напёрстка с таким номером не было, и чертяка засчитал вам техническое поражение."},
    {
        "По вашей вине Вася попал в рабство, отбыл свой срок, устроился на местную работу, дослужился до",
        "начальника и занял место самого Черта. Короче, хорошо потрудился, молодец.",
        kRestartPrompt,
    },
    kNothing,
};

// Every road that reaches the thimble question starts with these keys and chunks.
const std::string kToThimbles = "1" + kPastChase + "1" + " ";
const Chunks kBeforeThimbles = kChase + kWager;

const SceneOutcome kToKulichki = SceneOutcome::HandOver(SceneId::KulichkiScene);
const SceneOutcome kToRiddle = SceneOutcome::HandOver(SceneId::SonsRiddle);

struct Road {
  const char* name;
  std::string keys;  // after the eight pauses of the opening
  Chunks chunks;     // after the opening's nine chunks
  SceneOutcome outcome;
};

// Each wait ends a chunk; the last chunk is what printed after the last key.
const Road kRoads[] = {
    {"turning home, then Escape", "2\x1b", {kNotGoingHome, kNothing}, SceneOutcome::EndProgram()},
    {"turning home, then a restart", "2 ", {kNotGoingHome, kNothing}, SceneOutcome::Restart()},
    {"refusing the wager", "1" + kPastChase + "2" + "r", kChase + Chunks{kFattenedAndEaten, kNothing},
     SceneOutcome::Restart()},
    {"refusing the wager, then Escape", "1" + kPastChase + "2\x1b", kChase + Chunks{kFattenedAndEaten, kNothing},
     SceneOutcome::EndProgram()},
    {"the right thimble", kToThimbles + "1" + "xy", kBeforeThimbles + kWon, kToKulichki},
    {"giving up", kToThimbles + "0", kBeforeThimbles + Chunks{kNothing}, kToRiddle},

    // Every key but 1 and 0 answers the question, and loses.
    {"thimble 2", kToThimbles + "2" + " " + "\x1b", kBeforeThimbles + kTechnicalDefeat,
     SceneOutcome::EndProgram()},
    {"thimble 9", kToThimbles + "9" + " " + "r", kBeforeThimbles + kTechnicalDefeat, SceneOutcome::Restart()},
    {"Escape at the thimbles", kToThimbles + "\x1b" + " " + " ", kBeforeThimbles + kTechnicalDefeat,
     SceneOutcome::Restart()},
    {"Enter at the thimbles", kToThimbles + "\r" + " " + " ", kBeforeThimbles + kTechnicalDefeat,
     SceneOutcome::Restart()},
    {"a letter at the thimbles", kToThimbles + "a" + " " + " ", kBeforeThimbles + kTechnicalDefeat,
     SceneOutcome::Restart()},

    // "1" then "0": the "0" only passes the pause after the win. Enter after the "1" likewise.
    {"1 then 0 at the thimbles", kToThimbles + "10" + " ", kBeforeThimbles + kWon, kToKulichki},
    {"1 then Enter at the thimbles", kToThimbles + "1\r" + " ", kBeforeThimbles + kWon, kToKulichki},

    // Unlisted keys are answered at the menu where they were pressed, which is not printed again.
    {"unlisted keys at the chase menu", "\x1b" "03a" "2\x1b",
     Chunks{{kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, kNotGoingHome, kNothing},
     SceneOutcome::EndProgram()},
    {"unlisted keys at the wager menu, then its own option 2", "1" + kPastChase + "\x1b" "0\r9" "2 ",
     kChase + Chunks{{kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, {kNoSuchOption}, kFattenedAndEaten,
                     kNothing},
     SceneOutcome::Restart()},
    {"unlisted keys at both menus, then giving up", "5" "1" + kPastChase + "3" "1" " " "0",
     Chunks{{kNoSuchOption}} + kChase + Chunks{{kNoSuchOption}} + kWager + Chunks{kNothing}, kToRiddle},
};

TEST(ImpsSceneTest, EveryRoad) {
  // The scene is entered without bread and neither reads nor changes it, so even bread it is
  // never meant to see changes no line and comes out untouched.
  for (const bool has_bread : {false, true}) {
    for (const Road& road : kRoads) {
      SCOPED_TRACE(std::string(road.name) + (has_bread ? ", with bread" : ""));
      const auto run = RunScene(ImpsScene, has_bread, Keys(kPastOpening + road.keys));
      EXPECT_EQ(run.chunks, kOpening + road.chunks);
      EXPECT_EQ(run.outcome, std::optional(road.outcome));
      EXPECT_EQ(run.has_bread, has_bread);
    }
  }
}

TEST(ImpsSceneTest, PauseKeysAreNeverTakenAsChoices) {
  // "2" at every pause would be the turn home, or the refused wager, if a pause passed its key on.
  const auto run = RunScene(ImpsScene, false, Keys("22222222" "1" "222222222222" "1" "2" "0"));
  EXPECT_EQ(run.chunks, kOpening + kBeforeThimbles + Chunks{kNothing});
  EXPECT_EQ(run.outcome, std::optional(kToRiddle));
}

}  // namespace
}  // namespace kvarbunya
