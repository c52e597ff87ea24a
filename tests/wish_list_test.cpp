// The Devil's thirteen wishes: the menu, every ending, how a typed number is reduced
// to a wish, and how the scene answers a number, or a word, that names none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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
using test_support::Typed;
using test_support::Chunks;
using test_support::kNoSuchOption;
using test_support::kRestartPrompt;
using test_support::Lines;


// Plays the wish scene from scripted key events and compares what it printed, chunk by chunk
// between waits, with the texts kept here. A road names the lines typed and the wish they should
// reach; TypeThenPlay turns it into input and ExpectedRun into output, both from the same kEndings
// table, and CheckRoad runs the scene and compares. Since the number of keys follows the number of
// chunks, a passage added to an ending changes script and expectation together. The tests with
// blank lines, an unfinished line or the bread build their own scripts.
const std::string kQuestion = "- Что тебе надобно, смертный? - вскричал Черт на Куличках.";
// Copies kQuestion, so it must stay below it: within a file such objects are initialized in the
// order they are defined.
const Lines kMenu = {
    kQuestion,
    "1. Кварбуню левую, точь-в-точь как у меня, - для комплекта",
    "2. Кварбуню правую, чтобы к моей левой была пара",
    "3. Девушку красивую, умную, верную, сильную и миллиард евро в мелких купюрах. Ах, да, и вертолет",
    "4. Анджелину Джоли. Живую, а не с плаката",
    "5. Мир во всем мире",
    "6. Бесплатный пожизненный спутниковый Интернет и комп с установленной и не тормозящей Unreal 2100",
    "7. Полное собрание сочинений Леонида Ильича Брежнева в mp3",
    "8. Спалить «Дом-2» к чертовой бабушке",
    "9. Полное собрание КВНов 1961 - 2006 на DVD",
    "10. DVD-проигрыватель, чтобы все-таки посмотреть полное собрание КВНов 1961-2006",
    "11. Узнать, есть ли жизнь на Марсе и что она делает с Юпитером",
    "12. Полное собрание книг про Гарри Поттера",
    "13. Машину времени",
    "ВНИМАНИЕ! Не забудьте нажать Enter, когда введёте номер варианта.",
};

// Wishes 1 and 2 share their first two passages.
const Lines kDevilHandsOver = {
    "- На, забирай свою Кварбуню и проваливай отсюда! - рявкнул Черт и сунул Васе синюю конечность.",
};
// Copied into kEndings when that array is built, so it has to be defined above it.
const Lines kBackToTheStranger = {
    "В тот же миг Вася очутился на знакомом месте, нос к носу с мужичком из-под земли.",
    "Вася гордо протянул ему обе Кварбуни, и незнакомец вскричал:",
};

// Each ending as the chunks printed between its waits, after the typed number's echo;
// the last chunk ends with the ending's header and is followed by the final key.
const Chunks kEndings[] = {
    {},
    // 1
    {
        kDevilHandsOver,
        kBackToTheStranger,
        {"- Ты что наделал, ирод?! На кой мне две левые?!"},
        {"И зарезал Васю.", "THE END"},
    },
    // 2
    {
        kDevilHandsOver,
        kBackToTheStranger,
        {"- Вот спасибо!"},
        {"И исчез. А Вася пошел домой.", "THE END"},
    },
    // 3
    {{
        "Девушка оказалась очень голодной и съела Васю, так что она вместе со всем добром переходит к вам.",
        "Не знаю, нужна ли она вам. Если нет - шлите ее мне по e-mail, а с ней и все, что вам без надобности.",
        "THE END",
    }},
    // 4
    {{
        "В первую же ночь выяснилось, что без грима Анджелина старше Васи раза в три. На вид, по крайней мере.",
        "Спасибо вам за подсказку, век не забудем.",
        "THE END",
    }},
    // 5
    {{
        "Наступил мир во всем мире. Целых пять секунд человечество стояло и не знало, куда деть руки.",
        "А потом все на радостях передрались.",
        "THE END",
    }},
    // 6
    {
        {
            "Черт поставил на комп Windows 2100, и таких глюков Вася отродясь не видывал.",
            "Системные сообщения выпрыгивали из монитора прямо ему на колени:",
            "«Не желаете скачать из Интернета еще немного мусора? Всего сто тысяч евро за мегабайт».",
            "«Рекомендуемая глубина цвета - 16 километров».",
            "«Система не знает, чем еще забить видеопамять. Есть предложения?»",
            "«Запрещенные клавиши и команды: Reset, Ctrl+Alt+Del, Any key, „Список запрещенных команд“».",
            "«Вы вызвали запрещенную команду. Система на вас обиделась. Всерьез и надолго».",
        },
        {
            "Зато Unreal 2100 - игра что надо: содрана, конечно, с чужой, но содрана стильно.",
            "А вот Интернет подкачал: какие-то бомжи выбрались в открытый космос и ободрали со спутника весь",
            "цветной металл. Теперь спутник падает точно на середину деревни Выпендряновки.",
            "THE END of the Vypendranovka",
        },
    },
    // 7
    {{
        "Вася оказался дома с Кварбуней в руке и до конца дней с блаженной улыбкой слушал речи Леонида Ильича.",
        "Артефакт безымянному товарищу он, разумеется, сперва вернул. Под бурные продолжительные аплодисменты.",
        "THE END",
    }},
    // 8
    {
        {
            "- Не могу, - вздохнул Черт. - Ноги моей там больше не будет, а то опять навешают мне на шкуру",
            "камер и пустят в эфир. Ты хоть видел, какой у них проект дома?",
        },
        {"- Нет, - сказал Вася."},
        {"- А я видел: от Петербурга до Москвы, с заездом на Золотое кольцо России. Не осилю. Сам давай."},
        {
            "Черт выдал Васе ящик взрывчатки, и Вася отправился штурмовать «Дом-2». Удастся ли ему?",
            "Об этом вы узнаете в новой игре «Пумпырь»!",
            "NOT QUITE THE END",
            "Vasya will be back in a new game \"Pumpyr\"!",
        },
    },
    // 9
    {{
        "Вася пришел домой и только тогда вспомнил, что DVD-проигрывателя у него нет.",
        "Посмотрел он на диски и засмеялся.",
        "С тех пор по вечерам Вася садится, берет коробку и хохочет, читая вслух: «1987, полуфинал...»",
        "THE END",
    }},
    // 10
    {{
        "Но записей КВН у Васи не оказалось. Так он и хохотал, глядя на пустой проигрыватель, пока не лопнул.",
        "THE END",
    }},
    // 11
    {{
        "Едва Вася переступил порог, к подъезду подкатила черная машина, и из нее вышли люди в черном.",
        "Они зашли, усадили Васю на заднее сиденье и увезли. Что с ним стало дальше, не знает никто.",
        "THE END",
    }},
    // 12
    {{
        "Дома Васю по уши завалило книгами про Гарри Поттера. Вся серия, семнадцать тысяч томов:",
        "восемьдесят книг, по одной на каждый год жизни героя, а также «Гарри Поттер и тайная бухгалтерия»,",
        "«Гарри Поттер и ипотека», «Гарри Поттер и кризис среднего возраста», «Внуки Гарри Поттера»,",
        "«Гарри Поттер против КиберДемона», «Гарри Поттер и Черт на Куличках»",
        "и еще двадцать тонн всяких прочих.",
        "THE END",
        "P.S.: Фанатам.",
        "Я очень уважаю Гарри Поттера и прочел о нем все книги Роулинг. Просто книг про него тьма-тьмущая,",
        "а Роулинг, похоже, и на седьмой останавливаться не собирается.",
    }},
    // 13
    {
        {"- Только не ешьте меня! - ни с того ни с сего завопил КиберДемон."},
        {"Стоп, это из другой истории. Ах да, Вася и машина времени."},
        {
            "Хитрый Вася решил махнуть в будущее, продать там свои деньги филателистам и купить классный комп.",
            "Но машина времени врезалась в Древо Силы и взорвалась, а Васю зашвырнуло в далекое будущее.",
            "Там он попал в зоопарк живым экспонатом «Человек разумный, модель 2006 года».",
            "Компьютер ему, правда, дали: стоит возле зеркала, между кубиками и бананами.",
            "THE END",
        },
    },
};

// The script for typing each line in turn and then passing every wait of `wish`'s ending.
std::vector<HostEvent> TypeThenPlay(const Lines& typed, int wish) {
  std::vector<HostEvent> script;
  for (const auto& line : typed) script = script + Typed(line);
  // One key for each chunk, as a wait follows each: wish 2 has four chunks and gets four spaces.
  // The wish is used as an index, so it must lie within 1 to 13; entry 0 is an empty filler that
  // lets index and number agree.
  return script + Keys(std::string(kEndings[wish].size(), ' '));
}

// What the player sees when every typed line but the last names no wish and the last
// one selects `wish`: the menu once, a no-such-option line under each miss, the ending.
Chunks ExpectedRun(const Lines& typed, int wish) {
  Chunks chunks = {kMenu};
  // A miss makes one chunk, the echoed line and the answer to it, without the menu again. Writing
  // i + 1 < size, not i < size - 1, keeps the unsigned count from wrapping when nothing was typed.
  for (std::size_t i = 0; i + 1 < typed.size(); ++i) chunks.push_back({typed[i], kNoSuchOption});
  for (const Lines& chunk : kEndings[wish]) chunks.push_back(chunk);
  // The menu and the misses fill typed.size() places, so this index is the ending's first chunk,
  // and the echo of the last line goes on top of it. For "0" then "2" the menu is 0, the miss 1,
  // and chunk 2 starts with "2". It needs at least one typed line and an ending that isn't empty;
  // kEndings itself stays unchanged, since the chunks were copied.
  chunks[typed.size()].insert(chunks[typed.size()].begin(), typed.back());
  chunks.push_back({});  // nothing after the ending's last key
  return chunks;
}

// Every line of typed but the last must miss, and the last must select wish; ExpectedRun takes
// this for granted.
struct Road {
  Lines typed;
  int wish;
};

// Starts without the bread and expects none at the end; the opposite case has a test of its own.
void CheckRoad(const Road& road) {
  std::string trace;
  for (const auto& line : road.typed) trace += "[" + line + "] ";
  // Many roads fail at the same lines below, so the trace tells which one it was, as in "[0] [2]
  // -> wish 2". The checks are EXPECTs, so the roads after a failed one still run.
  SCOPED_TRACE(trace + "-> wish " + std::to_string(road.wish));
  const auto run = RunScene(WishList, false, TypeThenPlay(road.typed, road.wish));
  EXPECT_EQ(run.outcome, SceneOutcome::EndProgram());
  EXPECT_EQ(run.chunks, ExpectedRun(road.typed, road.wish));
  EXPECT_FALSE(run.has_bread);
}

TEST(WishList, EveryWishHasItsOwnEnding) {
  for (int wish = 1; wish <= 13; ++wish) CheckRoad({{std::to_string(wish)}, wish});
}

// Worked through: 268 is 256 + 12, so wish 12; -243 + 256 is 13; $10D is 269 in hex, so 13 again;
// 2147483394 is 0x7FFFFF02, so 2. The misses reduce to 0, 14 or 255, outside 1 to 13. In "2 7" the
// space ends the number, and the 7 is ignored.
TEST(WishList, OnlyTheLowEightBitsOfTheNumberCount) {
  const std::vector<Road> roads = {
      {{"257"}, 1},
      {{"268"}, 12},
      {{"269"}, 13},
      {{"-255"}, 1},
      {{"-243"}, 13},
      {{"2147483394"}, 2},
      {{"$10D"}, 13},
      {{"$FFFFFF02"}, 2},
      {{"+2"}, 2},
      {{"002"}, 2},
      {{"2 7"}, 2},
      {{"   13"}, 13},
      {{"0", "2"}, 2},
      {{"14", "2"}, 2},
      {{"255", "2"}, 2},
      {{"256", "2"}, 2},
      {{"512", "2"}, 2},
      {{"-1", "2"}, 2},
      {{"-256", "13"}, 13},
      {{"$FFFFFFFF", "13"}, 13},
  };
  for (const Road& road : roads) CheckRoad(road);
}

// A word that is no number names no wish: the scene asks again instead of ending the game.
TEST(WishList, AWordThatIsNoNumberIsAskedAgain) {
  // Compare "2a" with the "2 7" accepted above: a letter or a point joined to the digits spoils
  // the whole word, where a space would have ended it. In "abc 5" the first word decides, and the
  // 5 is not picked up. A sign or a $ without digits is no number, nor is 2147483648, one more
  // than a signed 32-bit integer holds.
  const std::vector<Road> roads = {
      {{"abc", "2"}, 2},
      {{"2a", "2"}, 2},
      {{"2.5", "13"}, 13},
      {{"abc 5", "13"}, 13},
      {{"99999999999", "1"}, 1},
      {{"2147483648", "1"}, 1},
      {{"-", "$", "+", "2"}, 2},
      {{"два", "$1G", "7"}, 7},
  };
  for (const Road& road : roads) CheckRoad(road);
}

// Mixes the kinds of miss, ten of each: zero, a negative number and a word.
TEST(WishList, TheMenuStandsOnceAboveAnyNumberOfMisses) {
  Lines typed;
  for (int i = 0; i < 30; ++i) typed.push_back(i % 3 == 0 ? "0" : i % 3 == 1 ? "-1" : "Вася");
  typed.push_back("2");
  CheckRoad({typed, 2});
  // CheckRoad has compared the chunks already; this second run counts lines over the whole flat
  // transcript, so a menu printed again anywhere would show as a second question.
  const auto run = RunScene(WishList, false, TypeThenPlay(typed, 2));
  const auto& transcript = run.transcript;
  EXPECT_EQ(std::count(transcript.begin(), transcript.end(), kQuestion), 1);
  EXPECT_EQ(std::count(transcript.begin(), transcript.end(), kNoSuchOption), 30);
}

// An empty line and one of spaces are echoed but get no no-such-option line, so ExpectedRun, which
// puts one under every miss, can't serve here. The leading spaces of "  2" don't matter to the
// choice but stay in the echo.
TEST(WishList, BlankLinesOnlyMoveTheCursorOn) {
  const auto run = RunScene(WishList, false, Typed("") + Typed("   ") + Typed("  2") + Keys("    "));
  EXPECT_EQ(run.outcome, SceneOutcome::EndProgram());
  Chunks expected = {kMenu, {""}, {"   "}};
  for (const Lines& chunk : kEndings[2]) expected.push_back(chunk);
  // The menu and two blank lines take places 0 to 2, so the ending starts at 3.
  expected[3].insert(expected[3].begin(), "  2");
  expected.push_back({});
  EXPECT_EQ(run.chunks, expected);
}

// The script runs out while the scene still waits for a line: there is no outcome, and the
// transcript ends with the mark of that wait instead of an echoed 2.
TEST(WishList, DigitsWithoutEnterSelectNothing) {
  const auto run = RunScene(WishList, false, Keys("2"));
  EXPECT_EQ(run.outcome, std::nullopt);
  Lines expected = kMenu;
  expected.push_back(test_support::kLineWait);
  EXPECT_EQ(run.transcript, expected);
}

// Wish 5 has a single chunk, so one key after the number is enough to reach the end.
TEST(WishList, LeavesTheBreadAsItWas) {
  const auto run = RunScene(WishList, true, Typed("5") + Keys(" "));
  EXPECT_EQ(run.outcome, SceneOutcome::EndProgram());
  EXPECT_TRUE(run.has_bread);
}

}  // namespace
}  // namespace kvarbunya
