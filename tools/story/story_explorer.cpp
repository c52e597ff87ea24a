#include "tools/story/story_explorer.h"

#include <algorithm>
#include <sstream>
#include <tuple>
#include <utility>

#include "console/cp1251.h"
#include "shell/program.h"
#include "tools/story/scripted_host.h"

namespace kvarbunya::story {

namespace {

// Every ending's header holds these words, in whatever variant the ending takes.
const std::string kEndingMark = "THE END";
const std::string kNoSuchOption = Cp1251ToUtf8(kNoSuchOptionLine);
const std::string kRestartPrompt = Cp1251ToUtf8(kRestartPromptLine);

bool IsEndingHeader(const std::string& line) { return line.find(kEndingMark) != std::string::npos; }
constexpr std::size_t kDeepestRoad = 400;  // inputs; a road deeper than this is a loop the walk missed

std::size_t Characters(const std::string& utf8) {
  return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

struct Input {
  std::vector<HostEvent> events;
  std::string label;
};

struct Visit {
  SceneId scene;
  bool bread_in;
  bool bread_out = false;
  std::size_t begin;  // transcript size at entry
  std::size_t end = 0;
  std::optional<SceneOutcome> outcome;  // nullopt while the scene was still running
};

struct Play {
  std::vector<std::string> transcript;
  std::vector<Visit> visits;
  bool ran_out = false;
};

// The scene table the walk plays: every scene, recorded on its way in and out.
struct Recorder {
  const SceneTable* scenes = nullptr;
  const ScriptedHost* host = nullptr;
  std::vector<Visit>* visits = nullptr;
};
Recorder recorder;

template <std::size_t I>
SceneOutcome Recorded(Toolkit& t) {
  recorder.visits->push_back(
      {SceneId(I), t.HasBread, false, recorder.host->Transcript().size(), 0, std::nullopt});
  const std::size_t index = recorder.visits->size() - 1;
  const SceneOutcome outcome = (*recorder.scenes)[I](t);
  Visit& visit = (*recorder.visits)[index];
  visit.outcome = outcome;
  visit.end = recorder.host->Transcript().size();
  visit.bread_out = t.HasBread;
  return outcome;
}

template <std::size_t... I>
SceneTable RecordedTable(std::index_sequence<I...>) {
  return {Recorded<I>...};
}

class Walk {
 public:
  explicit Walk(const SceneTable& scenes)
      : scenes_(scenes), table_(RecordedTable(std::make_index_sequence<kSceneCount>())) {}

  Exploration Run() {
    Explore({}, {});
    result_.story_lines = lines_seen_.size();
    return std::move(result_);
  }

 private:
  Play PlayGame(const std::vector<Input>& inputs) {
    std::vector<HostEvent> script;
    for (const Input& input : inputs) script.insert(script.end(), input.events.begin(), input.events.end());
    ScriptedHost host(script);
    Play play;
    recorder = {&scenes_, &host, &play.visits};
    RunProgram(host, table_);
    recorder = {};
    play.transcript = host.Transcript();
    play.ran_out = host.RanOut();
    ++result_.plays;
    Check(play, inputs);
    return play;
  }

  void Fault(const std::string& what, const std::vector<Input>& inputs) {
    if (result_.faults.size() >= 20) return;
    std::string keys;
    for (const Input& input : inputs) keys += "[" + input.label + "]";
    result_.faults.push_back(what + " after keys " + keys);
  }

  // The lines of a play checked once each, and every finished scene recorded.
  void Check(const Play& play, const std::vector<Input>& inputs) {
    for (std::size_t i = 0; i < play.transcript.size(); ++i) {
      const std::string& entry = play.transcript[i];
      if (IsWait(entry) || (i > 0 && play.transcript[i - 1] == kLineWait)) continue;  // waits and echoes
      if (!lines_seen_.insert(entry).second) continue;
      if (entry.empty()) Fault("an empty story line", inputs);
      if (Characters(entry) > 103) Fault("a story line over 103 characters: " + entry, inputs);
    }
    for (const Visit& visit : play.visits) {
      if (visit.begin >= play.transcript.size() || IsWait(play.transcript[visit.begin])) {
        Fault(std::string(SceneName(visit.scene)) + " did not begin with a line", inputs);
      }
    }
  }

  void RecordRoads(const Play& play, const std::vector<Input>& inputs) {
    for (const Visit& visit : play.visits) {
      if (visit.outcome) Record(play, visit, inputs);
    }
  }

  // A road that came back where it had been within one scene is recorded up to its
  // return, so that what it printed is among the roads too.
  void RecordLoop(const Play& play, const std::vector<Input>& inputs) {
    if (play.visits.empty() || play.visits.back().outcome) return;
    Visit visit = play.visits.back();
    visit.end = play.transcript.size() - 1;  // up to the wait it came back to
    const bool answered = std::any_of(play.transcript.begin() + std::ptrdiff_t(visit.begin),
                                      play.transcript.begin() + std::ptrdiff_t(visit.end), IsWait);
    if (answered) Record(play, visit, inputs);
  }

  void Record(const Play& play, const Visit& visit, const std::vector<Input>& inputs) {
    SceneRoad road{
        visit.scene, visit.bread_in, visit.bread_out, {}, Finish::kHandOver, SceneId::SpaceQuiz, {}, {}};
    std::size_t wait_index = 0;
    std::vector<std::size_t> waits;  // transcript positions of the scene's waits
    for (std::size_t i = 0; i < visit.end; ++i) {
      if (!IsWait(play.transcript[i])) continue;
      if (i >= visit.begin) {
        waits.push_back(i);
        if (wait_index < inputs.size()) road.keys.push_back(inputs[wait_index].label);
      }
      ++wait_index;
    }
    // The lines printed between two places, typed lines' echoes kept only when asked.
    const auto lines_between = [&](std::size_t from, std::size_t to, bool without_echoes = true) {
      std::vector<std::string> lines;
      for (std::size_t i = from; i < to; ++i) {
        const bool echo = i > 0 && play.transcript[i - 1] == kLineWait;
        if (!IsWait(play.transcript[i]) && !(echo && without_echoes)) lines.push_back(play.transcript[i]);
      }
      return lines;
    };
    std::size_t chunk_begin = visit.begin;
    for (const std::size_t wait : waits) {
      road.chunks.push_back(lines_between(chunk_begin, wait, false));
      chunk_begin = wait + 1;
    }
    road.chunks.push_back(lines_between(chunk_begin, visit.end, false));
    if (!visit.outcome) {
      road.finish = Finish::kLoop;
      result_.roads.insert(std::move(road));
      return;
    }
    const std::string name(SceneName(visit.scene));
    if (visit.outcome->kind() == SceneOutcome::Kind::kHandOver) {
      road.next = visit.outcome->next();
      if (!waits.empty() && waits.back() + 1 == visit.end && play.transcript[waits.back()] != kKeyWait) {
        Fault(name + " handed over from a typed line", inputs);
      }
    } else if (waits.size() >= 1 && visit.end >= 2 && play.transcript[visit.end - 2] == kRestartPrompt) {
      road.finish = Finish::kDeath;
      const std::size_t from = waits.size() >= 2 ? waits[waits.size() - 2] + 1 : visit.begin;
      road.passage = lines_between(from, visit.end - 2);
      const bool escape = road.keys.back() == kEscapeLabel;
      const auto expected = escape ? SceneOutcome::EndProgram() : SceneOutcome::Restart();
      if (*visit.outcome != expected) Fault(name + ": the restart prompt's answer was not kept", inputs);
    } else if (visit.outcome->kind() == SceneOutcome::Kind::kEndProgram && waits.size() >= 1 &&
               waits.back() + 1 == visit.end) {
      road.finish = Finish::kEnding;
      const std::size_t from = waits.size() >= 2 ? waits[waits.size() - 2] + 1 : visit.begin;
      road.passage = lines_between(from, visit.end - 1);
      const bool has_header = std::any_of(road.passage.begin(), road.passage.end(), IsEndingHeader);
      if (!has_header) Fault(name + " ended the program without an ending's header", inputs);
    } else {
      Fault(name + " finished without a hand-over, a death or an ending", inputs);
      return;
    }
    result_.roads.insert(std::move(road));
  }

  static std::vector<Input> Candidates(const std::string& wait) {
    std::vector<Input> inputs;
    if (wait == kLineWait) {
      for (const char* typed :
           {"1",  "2", "3",  "4",   "5",   "6",   "7",    "8",   "9",   "10",  "11",   "12",
            "13", "0", "14", "255", "257", "268", "-243", "abc", "2.5", "2 7", "  13", ""}) {
        inputs.push_back({Typed(typed), std::string("\"") + typed + "\""});
      }
      return inputs;
    }
    for (char digit = '0'; digit <= '9'; ++digit)
      inputs.push_back({Keys(std::string(1, digit)), std::string(1, digit)});
    inputs.push_back({{HostEvent::Key(kKeyEscape)}, kEscapeLabel});
    inputs.push_back({Keys("ы"), "ы"});
    return inputs;
  }

  // What printed after position `from` up to the next wait; `ended` when the game ended.
  static std::vector<std::string> SegmentAfter(const Play& play, std::size_t from) {
    std::vector<std::string> segment;
    for (std::size_t i = from; i < play.transcript.size() && !IsWait(play.transcript[i]); ++i) {
      segment.push_back(play.transcript[i]);
    }
    return segment;
  }

  // A segment that leaves a menu where it was: nothing, or the no-such-option line.
  // A typed line's echo, which begins the segment after a typed line, does not count.
  static bool LeavesMenuAsItWas(std::vector<std::string> segment, bool after_typed_line) {
    if (after_typed_line && !segment.empty()) segment.erase(segment.begin());
    return segment.empty() || segment == std::vector<std::string>{kNoSuchOption};
  }

  void Explore(const std::vector<Input>& inputs, std::set<std::vector<std::string>> seen_on_road) {
    if (inputs.size() > kDeepestRoad) {
      Fault("a road that never ends", inputs);
      return;
    }
    const Play play = PlayGame(inputs);
    if (!play.ran_out) {
      Fault("the game ended without waiting for the window to close", inputs);
      return;
    }
    const std::string& wait = play.transcript.back();
    if (wait == kFinishedWait) {
      CheckFinished(play, inputs);
      return;
    }
    if (!IsWait(wait)) {
      Fault("the script ran out without a wait", inputs);
      return;
    }
    // The state of the scene now running: which scene, with what bread, and what it has
    // printed since it began, leaving out answers that changed nothing.
    // Before the first scene, the title screen is the state.
    const bool at_title = play.visits.empty();
    const std::size_t begin = at_title ? 0 : play.visits.back().begin;
    const int scene = at_title ? -1 : int(play.visits.back().scene);
    const bool bread = at_title || play.visits.back().bread_in;
    std::vector<std::vector<std::string>> history;
    {
      std::vector<std::string> segment;
      bool after_typed_line = false;
      for (std::size_t i = begin; i < play.transcript.size(); ++i) {
        if (IsWait(play.transcript[i])) {
          if (!LeavesMenuAsItWas(segment, after_typed_line)) history.push_back(segment);
          segment.clear();
          after_typed_line = play.transcript[i] == kLineWait;
        } else {
          segment.push_back(play.transcript[i]);
        }
      }
    }
    if (!states_.insert({scene, bread, history}).second) return;
    ++result_.states;

    // One input, and the game it played, for each distinct thing that follows.
    std::map<std::vector<std::string>, std::pair<Input, Play>> next;
    for (const Input& candidate : Candidates(wait)) {
      std::vector<Input> longer = inputs;
      longer.push_back(candidate);
      Play child = PlayGame(longer);
      auto segment = SegmentAfter(child, play.transcript.size());
      next.emplace(std::move(segment), std::pair{candidate, std::move(child)});
    }
    for (const auto& [segment, input_and_play] : next) {
      std::vector<Input> longer = inputs;
      longer.push_back(input_and_play.first);
      if (next.size() == 1) longer.back().label = kPauseLabel;  // every key did the same: a pause
      RecordRoads(input_and_play.second, longer);
      if (!segment.empty() && seen_on_road.count(segment)) {  // back where the road has been
        RecordLoop(input_and_play.second, longer);
        continue;
      }
      auto seen = seen_on_road;
      seen.insert(segment);
      Explore(longer, std::move(seen));
    }
  }

  // Once the game is over, keys change nothing and nothing more is printed.
  void CheckFinished(const Play& play, const std::vector<Input>& inputs) {
    std::vector<Input> more = inputs;
    for (const char* key : {"1", "5"}) more.push_back({Keys(key), key});
    more.push_back({{HostEvent::Key(kKeyEscape)}, kEscapeLabel});
    more.push_back({{HostEvent::Break()}, "Ctrl+C"});
    const Play after = PlayGame(more);
    std::vector<std::string> expected = play.transcript;
    if (after.transcript != expected) Fault("something was printed after the game was over", inputs);
  }

  const SceneTable& scenes_;
  SceneTable table_;
  Exploration result_;
  std::set<std::string> lines_seen_;
  std::set<std::tuple<int, bool, std::vector<std::vector<std::string>>>> states_;
};

std::string Quote(const std::string& text) {
  std::string quoted;
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted;
}

// The first words of a passage, for a label.
std::string Gist(const std::vector<std::string>& passage) {
  std::string text;
  for (const auto& line : passage) {
    if (IsEndingHeader(line)) break;
    text += (text.empty() ? "" : " ") + line;
  }
  std::size_t cut = 0, characters = 0;
  while (cut < text.size() && characters < 48) {
    ++cut;
    while (cut < text.size() && (text[cut] & 0xC0) == 0x80) ++cut;
    ++characters;
  }
  return cut < text.size() ? text.substr(0, cut) + "…" : text;
}

// The choices made in a scene, leaving out pauses and the key that answered a death's
// restart prompt or closed an ending.
std::string Choices(const SceneRoad& road) {
  std::vector<std::string> keys = road.keys;
  if (road.finish != Finish::kHandOver && !keys.empty()) keys.pop_back();
  std::string text;
  for (const auto& key : keys) {
    if (key != kPauseLabel) text += (text.empty() ? "" : " ") + key;
  }
  return text;
}

}  // namespace

bool SceneRoad::operator<(const SceneRoad& other) const {
  return std::tie(scene, bread_at_entry, keys, finish, next, passage, bread_at_exit, chunks) <
         std::tie(other.scene, other.bread_at_entry, other.keys, other.finish, other.next, other.passage,
                  other.bread_at_exit, other.chunks);
}

std::string_view SceneName(SceneId id) {
  switch (id) {
    case SceneId::SpaceQuiz: return "SpaceQuiz";
    case SceneId::StrangerScene: return "StrangerScene";
    case SceneId::DarknessScene: return "DarknessScene";
    case SceneId::MonsterScene: return "MonsterScene";
    case SceneId::DevilHallScene: return "DevilHallScene";
    case SceneId::KulichkiScene: return "KulichkiScene";
    case SceneId::ImpsScene: return "ImpsScene";
    case SceneId::SonsRiddle: return "SonsRiddle";
    case SceneId::WishList: return "WishList";
  }
  return "?";
}

Exploration ExploreStory(const SceneTable& scenes) { return Walk(scenes).Run(); }

std::string StoryMapDot(const Exploration& exploration) {
  std::ostringstream dot;
  dot << "// The map of Кварбуня: every scene and every road through it.\n"
         "// Made by tools/story/regenerate from a walk of the whole game; do not edit by hand.\n"
         "digraph kvarbunya {\n"
         "  rankdir=LR; node [fontname=\"DejaVu Sans\", fontsize=10]; edge [fontname=\"DejaVu Sans\", fontsize=9];\n"
         "  start [label=\"КВАРБУНЯ\", shape=doublecircle];\n"
         "  start -> SpaceQuiz [label=\"любая клавиша\"];\n";
  for (std::size_t i = 0; i < kSceneCount; ++i) {
    dot << "  " << SceneName(SceneId(i))
        << " [shape=box, style=\"rounded,filled\", fillcolor=\"#dde8f8\"];\n";
  }
  // One edge for each distinct way out of a scene; the shortest keys label it.
  struct Exit {
    std::string target;
    std::string label;
  };
  std::map<std::tuple<SceneId, Finish, SceneId, std::vector<std::string>, bool>, const SceneRoad*> shortest;
  for (const SceneRoad& road : exploration.roads) {
    if (road.finish == Finish::kLoop) continue;
    if (road.scene == SceneId::SpaceQuiz && road.keys.size() > 1) continue;  // wrong answers loop back
    const auto key = std::make_tuple(road.scene, road.finish, road.next, road.passage,
                                     road.finish == Finish::kHandOver ? road.bread_at_exit : false);
    auto [it, inserted] = shortest.emplace(key, &road);
    const auto length = [](const SceneRoad& r) { return std::pair{r.keys.size(), Choices(r).size()}; };
    if (!inserted && length(road) < length(*it->second)) it->second = &road;
  }
  std::map<std::vector<std::string>, std::string> passage_nodes;
  for (const auto& [key, road] : shortest) {
    const std::string from(SceneName(road->scene));
    std::string label = Choices(*road);
    if (road->scene != SceneId::SpaceQuiz) label += road->bread_at_entry ? " (с хлебом)" : " (без хлеба)";
    if (road->finish == Finish::kHandOver) {
      dot << "  " << from << " -> " << SceneName(road->next) << " [label=\"" << Quote(label) << "\"];\n";
      continue;
    }
    auto [node, inserted] = passage_nodes.emplace(road->passage, "");
    if (inserted) {
      node->second = std::string(road->finish == Finish::kDeath ? "death" : "ending") +
                     std::to_string(passage_nodes.size());
      const bool death = road->finish == Finish::kDeath;
      dot << "  " << node->second << " [label=\"" << Quote(Gist(road->passage))
          << "\", shape=note, style=filled, "
          << "fillcolor=\"" << (death ? "#f6d5d5" : "#d8f0d0") << "\"];\n";
    }
    dot << "  " << from << " -> " << node->second << " [label=\"" << Quote(label) << "\""
        << (road->finish == Finish::kDeath ? ", color=\"#b03030\"" : ", color=\"#307030\"") << "];\n";
  }
  dot << "}\n";
  return dot.str();
}

}  // namespace kvarbunya::story
