/*
 * Stands in for the player at the console and keeps what the game prints. WaitEvent takes events
 * from the script and PollEvent from the type-ahead, each with its own cursor, so neither uses up
 * the other's events. LineWritten and WaitEvent append to one transcript, and its order lets
 * Chunks tell which lines came before which wait.
 */
#include "tools/story/scripted_host.h"

#include "console/cp1251.h"
#include "console/runtime_error.h"
#include "console/story_text.h"

namespace kvarbunya::story {

std::vector<HostEvent> Keys(std::string_view utf8) {
  std::vector<HostEvent> events;
  Utf8Decoder decoder;
  for (const char c : utf8) {
    char32_t cp = 0;
    // Only a completed character passes, so "ы", two bytes in UTF-8, makes one key.
    if (decoder.Feed(static_cast<unsigned char>(c), cp) != Utf8Decoder::Status::kChar) continue;
    // A character with no CP1251 byte adds no event.
    if (const auto byte = UnicodeToCp1251(cp)) events.push_back(HostEvent::Key(*byte));
  }
  return events;
}

bool IsWait(const std::string& entry) {
  return entry == kKeyWait || entry == kLineWait || entry == kFinishedWait;
}

std::vector<HostEvent> Typed(std::string_view utf8) {
  auto events = Keys(utf8);
  events.push_back(HostEvent::Key(kKeyEnter));
  return events;
}

}  // namespace kvarbunya::story

std::vector<kvarbunya::HostEvent> kvarbunya::operator+(std::vector<HostEvent> a,
                                                       const std::vector<HostEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

namespace kvarbunya::story {

void ScriptedHost::LineWritten(const StoryLine& line) {
  transcript_.push_back(line.utf8.empty() ? Cp1251ToUtf8(line.cp1251) : std::string(line.utf8));
}

void ScriptedHost::Present(const Frame& frame, const FrameChange& change) {
  last_title_ = Cp1251ToUtf8(frame.title);
  if (frame.state == FrameState::kFinished) saw_finished_ = true;
  last_frame_ = frame;
  last_change_ = change;
  ++presented_;
  // Called last, so the callback already finds this frame in LastFrame and Presented.
  if (on_present_) on_present_(frame, change);
}

std::optional<HostEvent> ScriptedHost::PollEvent() {
  if (next_ahead_ < ahead_.size()) return ahead_[next_ahead_++];
  return std::nullopt;
}

HostEvent ScriptedHost::WaitEvent(WaitKind kind) {
  const std::string& marker = kind == WaitKind::kKey         ? kKeyWait
                              : kind == WaitKind::kTypedLine ? kLineWait
                                                             : kFinishedWait;
  // A typed line waits once per key; record the wait once.
  if (transcript_.empty() || transcript_.back() != marker || kind == WaitKind::kKey) {
    // Typed("12") answers three line waits but leaves one "<line>"; repeated key waits each get a
    // marker.
    transcript_.push_back(marker);
  }
  if (next_ < script_.size()) return script_[next_++];
  // The script stays used up, so every later wait closes again.
  ran_out_ = true;
  return HostEvent::Close();
}

void ScriptedHost::ReportError(const RunTimeError& error) { reports_.push_back(FormatRunTimeError(error)); }

std::vector<std::string> ScriptedHost::Lines() const {
  std::vector<std::string> lines;
  for (const auto& entry : transcript_) {
    if (!IsWait(entry)) lines.push_back(entry);
  }
  return lines;
}

std::vector<std::vector<std::string>> ScriptedHost::Chunks() const {
  // Starting with one chunk gives one more chunk than waits; two waits in a row leave an empty
  // chunk between them.
  std::vector<std::vector<std::string>> chunks(1);
  for (const auto& entry : transcript_) {
    if (IsWait(entry)) {
      chunks.emplace_back();
    } else {
      chunks.back().push_back(entry);
    }
  }
  return chunks;
}

}  // namespace kvarbunya::story
