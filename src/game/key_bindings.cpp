/*
 * Keeps the table that turns a key's BIOS code into a command, built from defaults that the
 * player's keys.txt can override. Loading reads the file and hands its text to the apply step,
 * which parses the lines, lays them over a copy of the defaults, checks that no key serves two
 * commands, and only then swaps the table in. One bad line rejects the whole text and leaves the
 * defaults in force. Lookups fold letters to lower case, as the table's keys are.
 */
#include "game/key_bindings.h"

#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "game/config_file.h"
#include "input/keys.h"
#include "system/diagnostics.h"

namespace {

constexpr const char* file_name = "keys.txt";

struct Binding {
  const char* name;  // in keys.txt
  KeyCommand command;
  std::vector<int> keys;  // BIOS codes; a letter stands for both its cases
};

const std::vector<Binding>& default_bindings() {
  static const std::vector<Binding> bindings = {
      {"exit", KeyCommand::Exit, {key::escape, 'e'}},
      {"new_game", KeyCommand::NewGame, {'n'}},
      {"stay", KeyCommand::Stay, {' ', '5'}},
      {"up_left", KeyCommand::UpLeft, {'7', key::home}},
      {"up", KeyCommand::Up, {'8', key::up}},
      {"up_right", KeyCommand::UpRight, {'9', key::page_up}},
      {"left", KeyCommand::Left, {'4', key::left}},
      {"right", KeyCommand::Right, {'6', key::right}},
      {"down_left", KeyCommand::DownLeft, {'1', key::end}},
      {"down", KeyCommand::Down, {'2', key::down}},
      {"down_right", KeyCommand::DownRight, {'3', key::page_down}},
      {"last_stand", KeyCommand::LastStand, {'l'}},
      {"one_to_one", KeyCommand::OneToOne, {'o'}},
      {"sonic", KeyCommand::Sonic, {'s'}},
      {"teleport", KeyCommand::Teleport, {'t'}},
      {"about", KeyCommand::About, {'a'}},
      {"best", KeyCommand::Best, {'b'}},
      {"card", KeyCommand::Card, {'c'}},
      {"quiet", KeyCommand::Quiet, {'q'}},
  };
  return bindings;
}

const std::map<std::string, int>& named_keys() {
  static const std::map<std::string, int> names = {
      {"space", ' '},
      {"escape", key::escape},
      {"enter", key::enter},
      {"tab", key::tab},
      {"backspace", key::backspace},
      {"up", key::up},
      {"down", key::down},
      {"left", key::left},
      {"right", key::right},
      {"home", key::home},
      {"end", key::end},
      {"page_up", key::page_up},
      {"page_down", key::page_down},
      {"insert", key::insert},
      {"delete", key::del},
  };
  return names;
}

// One letter, digit or sign as typed (a letter in either case), or a key's name.
std::optional<int> key_of_name(const std::string& name) {
  // Printable ASCII without the space, which has to be written as "space" because blanks separate
  // the keys in a value.
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127) {
    const char c = name[0];
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  }
  const auto named = named_keys().find(name);
  if (named == named_keys().end()) return std::nullopt;
  return named->second;
}

// BIOS code -> command; letters are kept in lower case.
std::map<int, KeyCommand> bindings_in_force;

// On a code listed twice the later binding would win, so a player's bindings pass each_key_once
// first.
std::map<int, KeyCommand> table_of(const std::vector<Binding>& bindings) {
  std::map<int, KeyCommand> table;
  for (const Binding& binding : bindings) {
    for (int code : binding.keys) table[code] = binding.command;
  }
  return table;
}

// Must fold just as key_of_name does: 'S' and 's' both look up 's', the only form stored.
int folded(int code) { return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code; }

std::string line_named(const ConfigLine& line) {
  return "line " + std::to_string(line.number) + " (\"" + line.name + " = " + line.value + "\")";
}

// The bindings with the file's lines in place of the defaults they name.
bool bindings_with(const std::vector<ConfigLine>& lines, std::vector<Binding>& bindings,
                   std::string& problem) {
  // Each line works on a fresh copy of the defaults, so commands the text leaves out keep their
  // usual keys.
  bindings = default_bindings();
  for (const ConfigLine& line : lines) {
    Binding* binding = nullptr;
    for (Binding& b : bindings) {
      if (line.name == b.name) binding = &b;
    }
    if (binding == nullptr) {
      problem = line_named(line) + ": no command is called \"" + line.name + "\"";
      return false;
    }
    std::istringstream words(line.value);
    std::vector<int> keys;
    for (std::string word; words >> word;) {
      const std::optional<int> code = key_of_name(word);
      if (!code) {
        problem = line_named(line) + ": no key is called \"" + word + "\"";
        return false;
      }
      keys.push_back(*code);
    }
    // "stay =" is refused, so every command keeps at least one key and an applied table is never
    // empty.
    if (keys.empty()) {
      problem = line_named(line) + ": no key given";
      return false;
    }
    // Replaces the command's whole list, not adding to it: after "exit = x" neither Escape nor e
    // leaves the game. When a command is named twice, its last line counts.
    binding->keys = keys;
  }
  return true;
}

// A key that two commands have: the line that gave it last.
bool each_key_once(const std::vector<ConfigLine>& lines, const std::vector<Binding>& bindings,
                   std::string& problem) {
  // The pointers go into bindings, which stays unchanged during the check, so comparing addresses
  // tells whether two entries are the same command.
  std::map<int, const Binding*> owner;
  for (const Binding& binding : bindings) {
    for (int code : binding.keys) {
      const auto [at, fresh] = owner.emplace(code, &binding);
      // The same key twice for one command, as in "stay = s S", is no clash.
      if (fresh || at->second == &binding) continue;
      // Checked after all lines are in, so their order does not matter: "stay = s" alone clashes
      // with the default of sonic, but adding "sonic = x" before or after it settles that. The
      // loop keeps the last line naming either command, here the stay line, since sonic has none.
      const ConfigLine* named = nullptr;
      for (const ConfigLine& line : lines) {
        if (line.name == binding.name || line.name == at->second->name) named = &line;
      }
      problem = (named ? line_named(*named) + ": " : std::string()) + "a key of " +
                at->second->name + " is given to " + binding.name + " too";
      return false;
    }
  }
  return true;
}

}  // namespace

KeyCommand key_bindings_command_of(int code) {
  // An empty table means nothing has been set up yet, so a lookup before any load still finds the
  // defaults.
  if (bindings_in_force.empty()) key_bindings_reset();
  const auto found = bindings_in_force.find(folded(code));
  return found == bindings_in_force.end() ? KeyCommand::None : found->second;
}

void key_bindings_reset() { bindings_in_force = table_of(default_bindings()); }

bool key_bindings_apply(std::string_view text, std::string& problem) {
  // Resetting first means a refused text brings back the defaults, not the bindings that were in
  // force before the call.
  key_bindings_reset();
  std::vector<ConfigLine> lines;
  if (!config_file_lines(text, lines, problem)) return false;
  std::vector<Binding> bindings;
  if (!bindings_with(lines, bindings, problem)) return false;
  if (!each_key_once(lines, bindings, problem)) return false;
  // Reached only when every check has passed, so a half-read text never takes effect.
  bindings_in_force = table_of(bindings);
  return true;
}

void key_bindings_load() {
  // Covers the early returns below: without a config folder or a readable file the defaults stand,
  // and nothing is reported.
  key_bindings_reset();
  const std::optional<std::string> path = config_file_path(file_name);
  if (!path) return;
  const std::optional<std::string> text = config_file_read(*path);
  if (!text) return;
  std::string problem;
  if (!key_bindings_apply(*text, problem)) {
    report_problem("keys " + *path + ": " + problem + "; the default keys are used");
  }
}
