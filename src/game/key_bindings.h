// Which key gives which command: the defaults, or the player's own from keys.txt in the config
// folder.
#pragma once
#include <string>
#include <string_view>

// What a key does in play, in keys.txt's order of names.
enum class KeyCommand {
  None,
  Exit,
  NewGame,
  Stay,
  UpLeft,
  Up,
  UpRight,
  Left,
  Right,
  DownLeft,
  Down,
  DownRight,
  LastStand,
  OneToOne,
  Sonic,
  Teleport,
  About,
  Best,
  Card,
  Quiet,
};

// The command of a BIOS key code (ui_read_bios_key's), from the bindings in force.
KeyCommand key_bindings_command_of(int code);

// The player's keys.txt: lines "command = key key..." that give a command its own keys in
// place of its defaults. A file that is not there changes nothing; one with a command or a key
// the program does not know, or a key given to two commands, is refused whole with one line on
// stderr naming the line, and the defaults stay.
void key_bindings_load();
// The same from a text; false with the problem. The defaults are put back first either way.
bool key_bindings_apply(std::string_view text, std::string& problem);
void key_bindings_reset();
