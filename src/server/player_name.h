// A player's name on the boards follows the hall of fame's rules for a name: 1 to 30
// characters, each one the hall of fame's line editor takes (code page 437's bytes 32 to 254
// but 127), sent as UTF-8.
#pragma once
#include <optional>
#include <string>

constexpr int player_name_max = 30;

// The name's key for "is it taken": letters folded to lower case. Nothing when the name breaks
// the rules.
std::optional<std::string> player_name_key(const std::string& name);
