// A console host that replays a script of events and records every line printed and
// every wait, so that the story tool, and the tests, can drive the whole game or one
// scene and read what the player would have seen.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_window.h"
#include "console/frame.h"
#include "console/host.h"
#include "console/story_text.h"
#include "shell/toolkit.h"

namespace kvarbunya::story {

// Events for a script.
std::vector<HostEvent> Keys(std::string_view utf8);   // one key per character
std::vector<HostEvent> Typed(std::string_view utf8);  // the characters, then Enter

// The transcript's wait markers.
inline const std::string kKeyWait = "<key>";
inline const std::string kLineWait = "<line>";
inline const std::string kFinishedWait = "<finished>";

bool IsWait(const std::string& entry);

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
  // The last frame presented, what changed with it, and how many were.
  const Frame& LastFrame() const { return last_frame_; }
  const FrameChange& LastChange() const { return last_change_; }
  int Presented() const { return presented_; }
  // The window it shows, while there is one.
  const ConsoleWindow* Shown() const { return window(); }
  // Called with every frame as it is presented.
  void OnPresent(std::function<void(const Frame&, const FrameChange&)> look) {
    on_present_ = std::move(look);
  }

  // Events delivered by PollEvent, one per printed line, as if typed while text prints.
  void TypeAhead(std::vector<HostEvent> events) {
    ahead_ = std::move(events);
    next_ahead_ = 0;
  }

  void LineWritten(const StoryLine& line) override;
  void Present(const Frame& frame, const FrameChange& change) override;
  std::optional<HostEvent> PollEvent() override;
  HostEvent WaitEvent(WaitKind kind) override;
  void ReportError(const RunTimeError& error) override;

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
  Frame last_frame_;
  FrameChange last_change_;
  int presented_ = 0;
  std::function<void(const Frame&, const FrameChange&)> on_present_;
};

}  // namespace kvarbunya::story

namespace kvarbunya {
// Joins two scripts; found by argument-dependent lookup wherever scripts are built.
std::vector<HostEvent> operator+(std::vector<HostEvent> a, const std::vector<HostEvent>& b);
}  // namespace kvarbunya
