#include "tools/story/golden_files.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "shell/program.h"
#include "tools/story/scripted_host.h"

namespace kvarbunya::story {

namespace {

const std::string kKeyMark = ">>> ";

// A key as a Python string literal, as repr() writes it for these keys.
std::string Literal(const std::string& key) {
  std::string text = "'";
  for (const char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      text += "\\n";
    } else if (c == '\'' || c == '\\') {
      text += std::string("\\") + c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  return text + "'";
}

// The key a road's label stands for; a pause is shown as the happy ending presses it.
std::string KeyOf(const std::string& label) {
  if (label == kPauseLabel) return "x";
  if (label == kEscapeLabel) return "\x1b";
  if (label.size() >= 2 && label.front() == '"' && label.back() == '"') {
    return label.substr(1, label.size() - 2) + "\n";
  }
  return label;
}

// The inverse of Literal.
std::string FromLiteral(const std::string& literal) {
  if (literal.size() < 2 || literal.front() != '\'' || literal.back() != '\'') {
    throw std::runtime_error("a key that is no string literal: " + literal);
  }
  std::string text;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    if (literal[i] != '\\') {
      text += literal[i];
    } else if (literal[i + 1] == 'n') {
      text += '\n';
      ++i;
    } else if (literal[i + 1] == 'x' && i + 3 < literal.size()) {
      text += static_cast<char>(std::stoi(literal.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      text += literal[++i];
    }
  }
  return text;
}

void WriteChunk(std::ostringstream& out, const std::vector<std::string>& chunk) {
  for (const std::string& line : chunk) out << line << "\n";
}

std::string Bread(bool has_bread) { return has_bread ? "with the bread" : "without the bread"; }

std::string FinishOf(const SceneRoad& road) {
  switch (road.finish) {
    case Finish::kHandOver:
      return "to " + std::string(SceneName(road.next)) + ", " + Bread(road.bread_at_exit);
    case Finish::kDeath:
      return road.keys.back() == kEscapeLabel ? "a death, then the end" : "a death, then again";
    case Finish::kEnding: return "an ending";
    case Finish::kLoop: return "back where it was";
  }
  return "?";
}

// The keys that chose something, pauses left out.
std::string ChoicesOf(const SceneRoad& road) {
  std::string text;
  for (const std::string& key : road.keys) {
    if (key != kPauseLabel) text += (text.empty() ? "" : " ") + key;
  }
  return text.empty() ? "only pauses" : text;
}

}  // namespace

const std::vector<std::string>& HappyEndingKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    const auto add = [&k](std::initializer_list<const char*> some, int times = 1) {
      for (int i = 0; i < times; ++i) k.insert(k.end(), some.begin(), some.end());
    };
    add({" ", "4"});       // the title; the right year
    add({"x", "x", "5"});  // the dream, the walk home; the staring contest
    add({"x"}, 5);         //   and its five pauses
    add({"x", "5", "x"});  // the darkness; the beast lured with the bread
    add({"x"}, 8);         // the hall, the begging imps
    add({"1"});            //   after the imp
    add({"x"}, 12);        // the chase and the devil
    add({"1"});            //   the wager accepted
    add({"x", "0"});       // the hero agrees; gives up at the thimbles
    add({"x", "x", "5"});  // the riddle: Kolya and Evlampiy
    add({"x"}, 8);
    add({"2\n"});   // the right Кварбуня
    add({"x"}, 4);  // the stranger thanks Vasya; THE END
    return k;
  }();
  return keys;
}

std::string RoadsFile(const Exploration& exploration) {
  std::ostringstream out;
  out << "# Every road through every scene, found by walking the whole game: what the game printed\n"
         "# before each wait, then the key pressed there (>>> 'x' at a pause stands for any key).\n"
         "# Made by tools/story/regenerate; do not edit by hand.\n";
  for (const SceneRoad& road : exploration.roads) {
    out << "## " << SceneName(road.scene) << ", " << Bread(road.bread_at_entry) << "; " << ChoicesOf(road)
        << ": " << FinishOf(road) << "\n";
    for (std::size_t i = 0; i < road.chunks.size(); ++i) {
      WriteChunk(out, road.chunks[i]);
      if (i < road.keys.size()) out << kKeyMark << Literal(KeyOf(road.keys[i])) << "\n";
    }
  }
  return out.str();
}

std::vector<HostEvent> HappyEndingScript() {
  std::vector<HostEvent> script;
  for (const std::string& key : HappyEndingKeys()) {
    const bool typed = !key.empty() && key.back() == '\n';
    script = script + (typed ? Typed(key.substr(0, key.size() - 1)) : Keys(key));
  }
  return script;
}

std::string HappyEndingFile(const SceneTable& scenes) {
  ScriptedHost host(HappyEndingScript());
  const int code = RunProgram(host, scenes);
  // After the ending's last key the game is over: it waits only for the window to close.
  const auto chunks = host.Chunks();
  const std::size_t keys = HappyEndingKeys().size();
  const bool ended = code == 0 && host.EventsLeft() == 0 && !host.Transcript().empty() &&
                     host.Transcript().back() == kFinishedWait && chunks.size() == keys + 2;
  if (!ended) throw std::runtime_error("the happy ending's keys no longer play the happy ending");
  std::ostringstream out;
  out << "# The happy ending through pipes, chunk by chunk: what the game printed, then the key.\n"
         "# Made by tools/story/regenerate; do not edit by hand.\n";
  for (std::size_t i = 0; i <= keys; ++i) {
    WriteChunk(out, chunks[i]);
    if (i < keys) out << kKeyMark << Literal(HappyEndingKeys()[i]) << "\n";
  }
  return out.str();
}

std::vector<GoldenRoad> ReadGoldenFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::vector<GoldenRoad> roads;
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("## ", 0) == 0) {
      roads.push_back({line.substr(3), {{}}, {}});
      continue;
    }
    if (line.rfind("#", 0) == 0) continue;
    if (roads.empty()) roads.push_back({"", {{}}, {}});
    if (line.rfind(kKeyMark, 0) == 0) {
      roads.back().keys.push_back(FromLiteral(line.substr(kKeyMark.size())));
      roads.back().chunks.emplace_back();
    } else {
      roads.back().chunks.back().push_back(line);
    }
  }
  return roads;
}

}  // namespace kvarbunya::story
