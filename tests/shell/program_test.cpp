// The program's start and every one of its ends, and the first level.
#include "shell/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/runtime_error.h"
#include "console/story_text.h"
#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

namespace kvarbunya {
namespace {

using test_support::Keys;
using test_support::kNoSuchOption;
using test_support::kRestartPrompt;
using test_support::ScriptedHost;
using test_support::Typed;

// The title, the quiz and its consolation, as the story's golden files record them.
const std::string& Title() { return test_support::HappyEnding().chunks.at(0).at(0); }
// Chunk 0 of the winning road holds the title screen, so the text printed after its key, the quiz,
// is chunk 1.
const std::vector<std::string>& Quiz() { return test_support::HappyEnding().chunks.at(1); }
// The index is 1 here too, but for another reason: this road starts at the quiz itself, without
// the title, so chunk 0 is the question and chunk 1 is what the wrong answer 0 brings.
const std::vector<std::string>& Consolation() {
  return test_support::GoldenRoadNamed("SpaceQuiz, with the bread; 0: back where it was").chunks.at(1);
}

// Each part is a vector, so a caller can mix whole golden passages with single lines in braces and
// still get one flat list to compare with a run's lines.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The story with the quiz's hand-over ending in a death, so that every end of the
// program can be reached from the real title screen and quiz.
SceneOutcome DeathAfterQuiz(Toolkit& t) {
  t.ShowLines({"Вася проснулся."_line});
  // The key read here decides how the run goes on: Escape ends the program with code 0, while "r"
  // leads back to the quiz.
  return t.OfferRestart();
}
SceneOutcome NotANumber(Toolkit& t) {
  // With "abc" typed, the error leaves the scene from this call and reaches RunProgram, so the
  // return below is not reached.
  t.ReadNumberLine();  // lets the run-time error through
  return SceneOutcome::EndProgram();
}
// The ending takes one key of its own before the program is over, which is why its script has an
// "x" after the quiz's "4".
SceneOutcome EndingAfterQuiz(Toolkit& t) { return t.TheEnd({"THE END"_line}); }

SceneTable StoryWith(SceneId id, Scene scene) {
  // Only the one entry is replaced in this local table; the others, the quiz among them, stay the
  // real scenes. The id's numeric value is the index.
  SceneTable table = StoryScenes();
  table[std::size_t(id)] = scene;
  return table;
}

// The host lives only as long as RunGame, so what the tests want to look at afterwards is gathered
// here. The transcript holds the waits as well, as "<key>", while lines holds the printed text
// alone.
struct Ran {
  int code;
  std::vector<std::string> transcript;
  std::vector<std::string> lines;
  std::vector<std::string> reports;
  std::string title;
  bool finished;
};

Ran RunGame(const SceneTable& scenes, std::vector<HostEvent> script,
            BufferAllocator allocate = AllocateBuffer) {
  ScriptedHost host(std::move(script));
  // The program has to run to its end before the host is questioned, so the code is stored first
  // and the record is filled in afterwards.
  const int code = RunProgram(host, scenes, allocate);
  return {code, host.Transcript(), host.Lines(), host.Reports(), host.LastTitle(), host.SawFinished()};
}

TEST(TitleScreen, TwoLinesThenAKeyThatIsNeverAnAnswer) {
  const auto scenes = StoryWith(SceneId::StrangerScene, DeathAfterQuiz);
  // "4" dismisses the title; the quiz then reads a fresh key.
  const auto ran = RunGame(scenes, Keys("4"));
  // The checks below index entries 0 to 2, so a shorter transcript must stop the test here.
  ASSERT_GE(ran.transcript.size(), 3u);
  EXPECT_EQ(ran.transcript[0], Title());
  const std::string& credit = ran.transcript[1];
  // Bytes would give too high a count for Cyrillic: "Вася" takes 8 bytes, but only its 4 leading
  // bytes pass the test, so it counts as 4 characters against the limit of 65.
  const auto characters = std::count_if(credit.begin(), credit.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // UTF-8: count the first byte of each
  });
  EXPECT_GT(characters, 0);
  EXPECT_LE(characters, 65);
  EXPECT_EQ(ran.transcript[2], "<key>");
  // The first two lines come from the run itself: the title was compared with the golden text
  // above, while the credit is held only to its length. What this list really checks is the order,
  // with nothing printed between the title's key and the quiz.
  std::vector<std::string> expected = {ran.transcript[0], ran.transcript[1], "<key>"};
  expected.insert(expected.end(), Quiz().begin(), Quiz().end());
  expected.push_back("<key>");
  EXPECT_EQ(ran.transcript, expected);  // the quiz follows the credit line directly
  EXPECT_EQ(ran.code, 255);             // the script ran out: the window was closed
}

TEST(TitleScreen, AKeyTypedAheadIsThrownAwayToo) {
  // Three keys serve three waits: a "4" for the title, a "4" for the quiz and Escape for the
  // restart prompt. If the typed-ahead key were dropped unread, Escape would reach the quiz as a
  // wrong answer and the script would run out with 255 instead of 0.
  ScriptedHost host(Keys("4") + std::vector{HostEvent::Key(kKeyEscape)});
  host.TypeAhead(Keys("4"));  // typed while the title prints
  const int code = RunProgram(host, StoryWith(SceneId::StrangerScene, DeathAfterQuiz));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(host.Lines(),
            Join({{host.Lines()[0], host.Lines()[1]}, Quiz(), {"Вася проснулся.", kRestartPrompt}}));
}

TEST(SpaceQuiz, AWrongAnswerConsolesAndAsksTheWholeQuestionAgain) {
  const auto scenes = StoryWith(SceneId::StrangerScene, DeathAfterQuiz);
  // Title key, then wrong answers: Escape, "1", Enter; each consolation's pause taken by "4".
  const auto ran = RunGame(scenes, Keys(" ") + std::vector{HostEvent::Key(kKeyEscape)} + Keys("414") +
                                       std::vector{HostEvent::Key(kKeyEnter)} + Keys("44") +
                                       std::vector{HostEvent::Key(kKeyEscape)});
  EXPECT_EQ(ran.code, 0);
  // The "4" at a consolation is also the right answer, so if the pause handed it on, a question
  // would be missing here. Three wrong answers give three consolations and four questions; of the
  // final "44", the first passes the last consolation and the second answers.
  EXPECT_EQ(ran.lines, Join({{ran.lines[0], ran.lines[1]},
                             Quiz(),
                             Consolation(),
                             Quiz(),
                             Consolation(),
                             Quiz(),
                             Consolation(),
                             Quiz(),
                             {"Вася проснулся.", kRestartPrompt}}));
}

TEST(SpaceQuiz, AfterARestartItRunsAgainRightBelowThePrompt) {
  const auto scenes = StoryWith(SceneId::StrangerScene, DeathAfterQuiz);
  // Space passes the title, "4" answers, "r" restarts, "4" answers again and Escape ends. No key
  // is provided for a second title: if it came back, it would swallow the second "4" and Escape
  // would be a wrong answer.
  const auto ran = RunGame(scenes, Keys(" 4r4") + std::vector{HostEvent::Key(kKeyEscape)});
  EXPECT_EQ(ran.code, 0);
  EXPECT_EQ(ran.lines, Join({{ran.lines[0], ran.lines[1]},
                             Quiz(),
                             {"Вася проснулся.", kRestartPrompt},
                             Quiz(),
                             {"Вася проснулся.", kRestartPrompt}}));
}

TEST(ProgramEnd, EveryEndHasItsExitCodeAndItsState) {
  struct Case {
    const char* name;
    SceneTable scenes;
    std::vector<HostEvent> script;
    int code;
    bool finished;            // the finished state was shown
    std::string report;       // the run-time error report, if any
    std::size_t events_left;  // keys after the end were not read
  };
  const auto death = StoryWith(SceneId::StrangerScene, DeathAfterQuiz);
  // A finished state keeps waiting until the window is closed, so those scripts end with Close and
  // the keys before it, such as "12" after Escape, are taken without effect; hence 0 events left.
  // The exit code is settled earlier: closing afterwards does not turn the 0 into 255. A window
  // closed during play, or a run-time error, skips that state and leaves the following key unread.
  const std::vector<Case> cases = {
      {"Escape at the restart prompt", death,
       Keys(" 4") + std::vector{HostEvent::Key(kKeyEscape)} + Keys("12") + std::vector{HostEvent::Close()}, 0,
       true, "", 0},
      {"the key after an ending", StoryWith(SceneId::StrangerScene, EndingAfterQuiz),
       Keys(" 4x") + std::vector{HostEvent::Close()}, 0, true, "", 0},
      {"the break key at a menu", death,
       Keys(" ") +
           std::vector{HostEvent::Break(), HostEvent::Key('4'), HostEvent::Break(), HostEvent::Close()},
       255, true, "", 0},
      {"the break key at the title", death, {HostEvent::Break(), HostEvent::Close()}, 255, true, "", 0},
      {"closing the window at a menu", death,
       Keys(" ") + std::vector{HostEvent::Close(), HostEvent::Key('4')}, 255, false, "", 1},
      {"a typed line that is not a number", StoryWith(SceneId::StrangerScene, NotANumber),
       Keys(" 4") + Typed("abc") + Keys("5"), 106, false, "Runtime error 106 at 0002:0001.", 1},
  };
  for (const Case& c : cases) {
    ScriptedHost host(c.script);
    const int code = RunProgram(host, c.scenes);
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(host.SawFinished(), c.finished) << c.name;
    // The window's title changes only on entering the finished state, so after a closed window or
    // a run-time error the game's own title must still stand.
    EXPECT_EQ(host.LastTitle(), c.finished ? "Игра окончена" : "Кварбуня. Версия 1.5") << c.name;
    EXPECT_EQ(host.Reports(), c.report.empty() ? std::vector<std::string>{} : std::vector{c.report})
        << c.name;
    EXPECT_EQ(host.EventsLeft(), c.events_left) << c.name;
    // A script that runs out also gives 255, so without this check a script too short could pass
    // for the break key or a closed window.
    EXPECT_FALSE(host.RanOut()) << c.name;
  }
}

TEST(ProgramEnd, NoMemoryForTheBufferReports203BeforeAnythingIsShown) {
  // The allocator signals failure with a null pointer, not an exception. The report still goes
  // through the host, which exists before the buffer does.
  const auto ran = RunGame(StoryScenes(), Keys(" 4"), [](std::size_t) { return std::unique_ptr<char[]>(); });
  EXPECT_EQ(ran.code, 203);
  EXPECT_EQ(ran.reports, std::vector<std::string>{"Runtime error 203 at 0001:0001."});
  EXPECT_TRUE(ran.lines.empty());
  EXPECT_FALSE(ran.finished);
}

// A host whose output fails: the run-time error report, never a hang.
class FailingOutputHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  // This throws at the first line written; the unit and operation given here are what the report
  // prints as 0001:0002.
  void LineWritten(const StoryLine&) override {
    throw RunTimeError{kErrorWriteFault, kUnitConsole, kOpWriteLine};
  }
};

TEST(ProgramEnd, AFailedWriteIsRunTimeError101) {
  FailingOutputHost host(Keys("    "));
  EXPECT_EQ(RunProgram(host, StoryScenes()), 101);
  EXPECT_EQ(host.Reports(), std::vector<std::string>{"Runtime error 101 at 0001:0002."});
  EXPECT_FALSE(host.SawFinished());
  // All four keys are left, which shows that the failure ended the program before its first wait.
  EXPECT_EQ(host.EventsLeft(), 4u);
}

// A host whose output fails only once the game is over, when the finished state sends
// out what is still pending (a disk filled up meanwhile, an output that broke).
class FailingFinishHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  HostEvent WaitEvent(WaitKind kind) override {
    // Only the wait of the finished state fails. The waits before it play the script as usual, so
    // the game reaches its proper end first.
    if (kind == WaitKind::kFinished) throw RunTimeError{kErrorWriteFault, kUnitConsole, kOpWriteLine};
    return ScriptedHost::WaitEvent(kind);
  }
};

TEST(ProgramEnd, AWriteThatFailsInTheFinishedStateIsRunTimeError101) {
  struct Case {
    const char* name;
    std::vector<HostEvent> script;
  };
  // Neither script needs a Close, because the finished wait throws before it takes an event. On
  // their own these ends would give 0 and 255; the late write error must replace both with 101.
  const std::vector<Case> cases = {
      {"after Escape at the restart prompt", Keys(" 4") + std::vector{HostEvent::Key(kKeyEscape)}},
      {"after the break key", Keys(" ") + std::vector{HostEvent::Break()}},
  };
  for (const Case& c : cases) {
    FailingFinishHost host(c.script);
    EXPECT_EQ(RunProgram(host, StoryWith(SceneId::StrangerScene, DeathAfterQuiz)), 101) << c.name;
    EXPECT_EQ(host.Reports(), std::vector<std::string>{"Runtime error 101 at 0001:0002."}) << c.name;
    EXPECT_EQ(host.EventsLeft(), 0u) << c.name;
  }
}

// Thrown from inside a scene, this is reported at 0003:0001, which tells it apart from the failed
// buffer at start, 0001:0001.
SceneOutcome NoMemoryInPlay(Toolkit&) { throw std::bad_alloc(); }

// A host with no memory left even for the report.
class NoMemoryToReportHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  // Reporting the first error thus raises a second one, and the exit code must still be that of
  // the first.
  void ReportError(const RunTimeError&) override { throw std::bad_alloc(); }
};

TEST(ProgramEnd, NoMemoryOnceTheGameRunsIsRunTimeError203) {
  const auto scenes = StoryWith(SceneId::StrangerScene, NoMemoryInPlay);
  {
    ScriptedHost host(Keys(" 4"));
    EXPECT_EQ(RunProgram(host, scenes), 203);
    EXPECT_EQ(host.Reports(), std::vector<std::string>{"Runtime error 203 at 0003:0001."});
    EXPECT_FALSE(host.SawFinished());
  }
  // Where not even the report can be shown, it is one line on standard error.
  NoMemoryToReportHost host(Keys(" 4"));
  ::testing::internal::CaptureStderr();
  const int code = RunProgram(host, scenes);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Runtime error 203 at 0003:0001.\n");
  EXPECT_EQ(code, 203);
}

// A null result means that this console cannot start here and the next in the list is to be tried;
// an exception, as in the function below, ends the search.
std::unique_ptr<ConsoleHost> NoConsoleHere() { return nullptr; }
std::unique_ptr<ConsoleHost> NoMemoryToStart() { throw std::bad_alloc(); }
std::unique_ptr<ConsoleHost> ConsoleThatEndsAtEscape() {
  // Close comes last because the finished state after Escape waits for it.
  return std::make_unique<ScriptedHost>(Keys(" 4") +
                                        std::vector{HostEvent::Key(kKeyEscape), HostEvent::Close()});
}

TEST(ProgramStart, TheFirstConsoleThatStartsShowsTheGameAndNoMemoryToStartIs203) {
  const SceneTable scenes = StoryWith(SceneId::StrangerScene, DeathAfterQuiz);
  struct Case {
    const char* name;
    std::function<int()> run;  // the consoles' list lives only as long as the call
    int code;
    std::string error_output;
  };
  const std::vector<Case> cases = {
      {"the first starts",
       [&] {
         // The second entry would throw if it were called, so code 0 also proves that the list is
         // not followed past the first console that starts.
         return RunOnFirstConsole({ConsoleThatEndsAtEscape, NoMemoryToStart}, scenes);
       },
       0, ""},
      {"the second starts",
       [&] {
         return RunOnFirstConsole({NoConsoleHere, ConsoleThatEndsAtEscape}, scenes);
       },
       0, ""},
      {"no memory to start the first",
       [&] {
         // A working console stands second, yet the result is 203: running out of memory does not
         // fall through to the next entry.
         return RunOnFirstConsole({NoMemoryToStart, ConsoleThatEndsAtEscape}, scenes);
       },
       203, "Runtime error 203 at 0001:0001.\n"},
      {"no memory to start the second",
       [&] {
         // No host exists to show the report in this case, so it goes to standard error.
         return RunOnFirstConsole({NoConsoleHere, NoMemoryToStart}, scenes);
       },
       203, "Runtime error 203 at 0001:0001.\n"},
      {"none starts", [&] { return RunOnFirstConsole({NoConsoleHere}, scenes); }, 255, ""},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    // The result is kept so that the capture can be closed before anything is compared; GoogleTest
    // allows only one capture of standard error at a time, and the next case opens its own.
    const int code = c.run();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error_output) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

}  // namespace
}  // namespace kvarbunya
