// A console host for tests: replays a script of events and records every line
// printed and every wait, so that a test can drive the whole game, or one scene,
// and compare what the player would have seen.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_window.h"
#include "console/host.h"
#include "shell/toolkit.h"

namespace kvarbunya::testing {

// Events for a script.
std::vector<HostEvent> Keys(std::string_view utf8);  // one key per character
std::vector<HostEvent> Typed(std::string_view utf8); // the characters, then Enter
}  // namespace kvarbunya::testing

namespace kvarbunya {
// Joins two scripts; found by argument-dependent lookup wherever scripts are built.
std::vector<HostEvent> operator+(std::vector<HostEvent> a, const std::vector<HostEvent>& b);

// Outcomes print readably in test failures.
void PrintTo(const SceneOutcome& outcome, std::ostream* os);
}  // namespace kvarbunya

namespace kvarbunya::testing {
using kvarbunya::operator+;

class ScriptedHost : public ConsoleHost {
 public:
  explicit ScriptedHost(std::vector<HostEvent> script = {}) : script_(std::move(script)) {}

  // One record per printed line ("the text", UTF-8) or wait ("<key>", "<line>",
  // "<finished>"), in order.
  const std::vector<std::string>& Transcript() const { return transcript_; }
  // Only the printed lines, UTF-8.
  std::vector<std::string> Lines() const;
  // The printed lines cut at every wait: chunk i is what printed before wait i.
  std::vector<std::vector<std::string>> Chunks() const;
  // True once a wait found the script used up (the host then closes the window).
  bool RanOut() const { return ran_out_; }
  std::size_t EventsLeft() const { return script_.size() - next_; }
  std::vector<std::string> Reports() const { return reports_; }
  std::string LastTitle() const { return last_title_; }
  bool SawFinished() const { return saw_finished_; }

  // Events delivered by PollEvent, one per printed line, as if typed while text prints.
  void TypeAhead(std::vector<HostEvent> events) {
    ahead_ = std::move(events);
    next_ahead_ = 0;
  }

  void LineWritten(std::string_view text) override;
  void Show() override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(std::string_view message) override;

 private:
  std::vector<HostEvent> script_;
  std::size_t next_ = 0;
  std::vector<HostEvent> ahead_;
  std::size_t next_ahead_ = 0;
  std::vector<std::string> transcript_;
  std::vector<std::string> reports_;
  std::string last_title_;
  bool ran_out_ = false;
  bool saw_finished_ = false;
};

// Runs one scene on a fresh console with `script` and the given bread.
struct SceneRun {
  std::optional<SceneOutcome> outcome;  // nullopt when the script ran out first
  bool has_bread = false;
  std::vector<std::string> transcript;
  std::vector<std::vector<std::string>> chunks;
};
SceneRun RunScene(Scene scene, bool has_bread, const std::vector<HostEvent>& script);

// The bread a road is played with on entering its scene; kEither plays it once with each.
enum class Bread { kWith, kWithout, kEither };
// The values of HasBread a road of that kind is played with, with the bread first.
std::vector<bool> BreadsFor(Bread bread);
// The road's name and the bread it was played with, for a trace.
std::string WithBread(std::string_view road, bool has_bread);

// What a scene printed, as the player read it: lines, and the lines between two waits.
using Lines = std::vector<std::string>;
using Chunks = std::vector<Lines>;

// The toolkit's own lines, as the player reads them.
inline const std::string kNoSuchOption =
    "И задумался Вася над этим вариантом... и вспомнил, что его и нету. Попробуйте ещё раз.";
inline const std::string kRestartPrompt =
    "Хотите снова пройти игру с первого уровня? Escape - выйти из игры, любая другая кнопка - рестарт.";

// Scenes as text, for comparing: the lines of a passage and a wait marker.
inline const std::string kKeyWait = "<key>";
inline const std::string kLineWait = "<line>";
inline const std::string kFinishedWait = "<finished>";

}  // namespace kvarbunya::testing

namespace kvarbunya {
// Joins expected lines and chunks.
testing::Lines operator+(testing::Lines a, const testing::Lines& b);
testing::Chunks operator+(testing::Chunks a, const testing::Chunks& b);
}  // namespace kvarbunya
