// The scene toolkit and the play loop, with small test-only scenes.
#include "shell/toolkit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "console/console_window.h"
#include "console/runtime_error.h"
#include "console/story_text.h"
#include "scenes/scenes.h"
#include "tests/support/scene_test.h"

// Every allocation of this test program is counted, with its size, so that a test can
// see whether anything outlives a play-through.
namespace {
// Atomics, because the replaced operators below serve the whole program, on whatever thread
// allocates.
std::atomic<long> live_allocations{0};
// Sums the sizes callers asked for; the header in front of each block is not counted.
std::atomic<long> live_bytes{0};
// Room in front of each block for its requested size. Taking the strictest fundamental alignment
// as the header's length keeps the pointer handed out as well aligned as the one malloc returned.
constexpr std::size_t kHeader = alignof(std::max_align_t);
}  // namespace

// Stores the requested size at the start of the malloc block and returns the address just past the
// header. With a 16-byte header, a request for 40 bytes mallocs 56, adds 40 to live_bytes and
// returns block + 16. A request for 0 bytes still gets a block of its own, since the header is
// there.
void* operator new(std::size_t size) {
  if (auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader))) {
    *reinterpret_cast<std::size_t*>(block) = size;
    ++live_allocations;
    live_bytes += static_cast<long>(size);
    return block + kHeader;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Goes through the throwing form so that this block carries a header too; operator delete steps
// back over one whatever form of new made the block.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept {
  if (!p) return;
  // Steps back to the address malloc gave out, which is where the size lies and the only address
  // free accepts. The size has to be read before the block is freed.
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  --live_allocations;
  live_bytes -= static_cast<long>(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}
void operator delete[](void* p) noexcept { operator delete(p); }
// The size passed in is ignored: the header already holds the one that was added on allocation, so
// both counters come back by exactly what they went up.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace kvarbunya {
namespace {

using test_support::Keys;
using test_support::kNoSuchOption;
using test_support::kRestartPrompt;
using test_support::RunScene;
using test_support::ScriptedHost;

SceneOutcome DeathScene(Toolkit& t) {
  t.ShowLines({"Вася упал."_line});
  return t.OfferRestart();
}

TEST(OfferRestart, EscapeEndsTheProgramAndEveryOtherKeyRestarts) {
  struct Case {
    unsigned char key;
    SceneOutcome expected;
  };
  const Case cases[] = {
      {27, SceneOutcome::EndProgram()}, {13, SceneOutcome::Restart()},   {' ', SceneOutcome::Restart()},
      {'0', SceneOutcome::Restart()},   {'4', SceneOutcome::Restart()},  {'q', SceneOutcome::Restart()},
      {8, SceneOutcome::Restart()},     {0xFF, SceneOutcome::Restart()},
  };
  for (const Case& c : cases) {
    const auto run = RunScene(DeathScene, true, {HostEvent::Key(c.key)});
    // Stops here if the scene gave no outcome, as the next line dereferences it. int{} makes a
    // failure show the key's code instead of a raw character.
    ASSERT_TRUE(run.outcome) << int{c.key};
    EXPECT_EQ(*run.outcome, c.expected) << int{c.key};
    // The prompt follows the death's last line at once, and nothing follows the key.
    EXPECT_EQ(run.transcript, (std::vector<std::string>{"Вася упал.", kRestartPrompt, "<key>"}))
        << int{c.key};
  }
}

// The menu is printed before the loop, so an unlisted key only adds the answer line and goes back
// to ReadChoice.
SceneOutcome MenuScene(Toolkit& t) {
  t.ShowLines({"1. Да"_line, "2. Нет"_line});
  for (;;) {
    switch (t.ReadChoice()) {
      case '1': return SceneOutcome::HandOver(SceneId::WishList);
      case '2': return SceneOutcome::Restart();
      default: t.NoSuchOption();
    }
  }
}

// "9", Escape and "x" are each answered once, then "1" hands over: four keys and three answers in
// the transcript.
TEST(NoSuchOption, AnswersEachUnlistedKeyOnceAndTheMenuIsNotPrintedAgain) {
  const auto run =
      RunScene(MenuScene, true, Keys("9") + std::vector{HostEvent::Key(kKeyEscape)} + Keys("x1"));
  ASSERT_TRUE(run.outcome);
  EXPECT_EQ(*run.outcome, SceneOutcome::HandOver(SceneId::WishList));
  EXPECT_EQ(run.transcript, (std::vector<std::string>{"1. Да", "2. Нет", "<key>", kNoSuchOption, "<key>",
                                                      kNoSuchOption, "<key>", kNoSuchOption, "<key>"}));
}

SceneOutcome EndingScene(Toolkit& t) { return t.TheEnd({"Конец."_line, "THE END"_line}); }

TEST(TheEnd, PrintsTheClosingLinesWaitsForAnyKeyAndEndsTheProgram) {
  for (const unsigned char key : {kKeyEscape, kKeyEnter, static_cast<unsigned char>('1')}) {
    const auto run = RunScene(EndingScene, false, {HostEvent::Key(key)});
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(*run.outcome, SceneOutcome::EndProgram());
    EXPECT_EQ(run.transcript, (std::vector<std::string>{"Конец.", "THE END", "<key>"}));
  }
}

// A small story for the play loop: three scenes that hand over, take the bread away
// and die, and count how often the first one runs.
struct Tally {
  int first_runs = 0;
  bool bread_at_first = true;
  std::vector<std::pair<long, long>> live_at_first;  // allocations and bytes
};
// Global because the scenes are plain functions with nowhere else to keep state. Each play-loop
// test resets it first, or the counts of an earlier test would carry over.
Tally tally;

SceneOutcome FirstScene(Toolkit& t) {
  ++tally.first_runs;
  // Once false it stays false, so a single play-through begun without bread is enough to fail the
  // test.
  tally.bread_at_first = tally.bread_at_first && t.HasBread;
  // Records only into room reserved beforehand: a growing vector would allocate and so change the
  // very counts being sampled. A test that reserves nothing gets no samples.
  if (tally.live_at_first.size() < tally.live_at_first.capacity())
    tally.live_at_first.emplace_back(live_allocations, live_bytes);
  t.ShowLines({"Первая сцена."_line});
  return SceneOutcome::HandOver(SceneId::StrangerScene);
}
SceneOutcome BreadEatenScene(Toolkit& t) {
  t.HasBread = false;
  t.ShowLines({"Хлеб съеден."_line});
  return SceneOutcome::HandOver(SceneId::DarknessScene);
}
SceneOutcome TinyDeathScene(Toolkit& t) { return t.OfferRestart(); }

SceneTable TinyStory() {
  SceneTable table{};
  // Every slot first gets a scene that fails the test and ends the program, so a wrong hand-over
  // is reported instead of looping on. The three scenes of the story then replace their own slots.
  table.fill(+[](Toolkit&) -> SceneOutcome {
    ADD_FAILURE() << "an unexpected scene ran";
    return SceneOutcome::EndProgram();
  });
  table[size_t(SceneId::SpaceQuiz)] = FirstScene;
  table[size_t(SceneId::StrangerScene)] = BreadEatenScene;
  table[size_t(SceneId::DarknessScene)] = TinyDeathScene;
  return table;
}

TEST(PlayLoop, HandsOverRestartsWithBreadAndEndsOnEndProgram) {
  tally = {};
  // "x" and "y" each answer a restart prompt and Escape answers the third, which makes three runs
  // of the first scene.
  ScriptedHost host(Keys("xy") + std::vector{HostEvent::Key(kKeyEscape)});
  ConsoleWindow console(host);
  Toolkit toolkit(console);
  PlayLoop(toolkit, TinyStory(), SceneId::SpaceQuiz);
  EXPECT_EQ(tally.first_runs, 3);
  EXPECT_TRUE(tally.bread_at_first);  // every restart gave the bread back
  EXPECT_EQ(host.EventsLeft(), 0u);
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"Первая сцена.", "Хлеб съеден.", kRestartPrompt,
                                                    "Первая сцена.", "Хлеб съеден.", kRestartPrompt,
                                                    "Первая сцена.", "Хлеб съеден.", kRestartPrompt}));
}

// A host that keeps nothing: it answers every wait with a key and ends after a count.
class RestartingHost : public ConsoleHost {
 public:
  explicit RestartingHost(int restarts) : restarts_left_(restarts) {}
  void LineWritten(const StoryLine&) override {}
  std::optional<HostEvent> PollEvent() override { return std::nullopt; }
  // The count is tested before it drops: with 2 restarts the waits return 'r', 'r', then Escape.
  HostEvent WaitEvent(WaitKind) override { return HostEvent::Key(restarts_left_-- > 0 ? 'r' : kKeyEscape); }
  void ReportError(const RunTimeError&) override {}

 private:
  int restarts_left_;
};

TEST(PlayLoop, AHundredThousandRestartsKeepNothingFromOnePlayThroughToTheNext) {
  constexpr int kRestarts = 100'000;
  tally = {};
  // One more than the restarts, for the play-through that precedes the first of them. Reserving
  // before the loop puts this block into every sample alike.
  tally.live_at_first.reserve(kRestarts + 1);
  RestartingHost host(kRestarts);
  ConsoleWindow console(host);
  Toolkit toolkit(console);
  PlayLoop(toolkit, TinyStory(), SceneId::SpaceQuiz);
  ASSERT_EQ(tally.first_runs, kRestarts + 1);
  ASSERT_EQ(tally.live_at_first.size(), std::size_t(kRestarts + 1));
  // From the second play-through on (the first one opens the window), the live
  // allocations and their bytes at the start of a play-through never change.
  for (std::size_t i = 2; i < tally.live_at_first.size(); ++i) {
    ASSERT_EQ(tally.live_at_first[i].first, tally.live_at_first[1].first) << "play-through " << i;
    ASSERT_EQ(tally.live_at_first[i].second, tally.live_at_first[1].second) << "play-through " << i;
  }
}

// A host that plays one road of the real story over and over: the right year, two
// pauses, the flight from the stranger, and the answer to the restart prompt.
class RoadHost : public RestartingHost {
 public:
  using RestartingHost::RestartingHost;
  // Waits go in rounds of five: steps 0 to 3 play the road and step 4 lets the base class answer,
  // so only every fifth wait uses up a restart. Wait 7, counting from 0, is step 2 and gives 'x'.
  // The position is never reset between play-throughs, so a scene on this road that gained or lost
  // a wait would put all later keys out of step.
  HostEvent WaitEvent(WaitKind kind) override {
    static constexpr char kRoad[] = "4xx1";
    const std::size_t step = position_++ % 5;
    if (step == 4) return RestartingHost::WaitEvent(kind);
    return HostEvent::Key(static_cast<unsigned char>(kRoad[step]));
  }

 private:
  std::size_t position_ = 0;
};

// Samples the counters on entry, then runs the real scene unchanged.
SceneOutcome CountedSpaceQuiz(Toolkit& t) {
  if (tally.live_at_first.size() < tally.live_at_first.capacity())
    tally.live_at_first.emplace_back(live_allocations, live_bytes);
  return SpaceQuiz(t);
}

TEST(PlayLoop, AHundredThousandRestartsOfTheRealStoryKeepNothing) {
  constexpr int kRestarts = 100'000;
  tally = {};
  tally.live_at_first.reserve(kRestarts + 1);
  SceneTable story = StoryScenes();
  story[std::size_t(SceneId::SpaceQuiz)] = CountedSpaceQuiz;
  RoadHost host(kRestarts);
  ConsoleWindow console(host);
  Toolkit toolkit(console);
  PlayLoop(toolkit, story, SceneId::SpaceQuiz);
  // Too few samples would mean that the keys left the road or the loop ended early.
  ASSERT_EQ(tally.live_at_first.size(), std::size_t(kRestarts + 1));
  for (std::size_t i = 2; i < tally.live_at_first.size(); ++i) {
    ASSERT_EQ(tally.live_at_first[i], tally.live_at_first[1]) << "play-through " << i;
  }
}

}  // namespace
}  // namespace kvarbunya
