#include "game/input.h"

#include <optional>

#include "game/recording.h"
#include "input/keyboard.h"
#include "input/keys.h"
#include "input/mouse.h"
#include "kit/poll.h"
#include "replay/replay_player.h"
#include "rules/actions.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/cards.h"
#include "screens/main_screen.h"
#include "ui/pointer.h"
#include "ui/widgets.h"

namespace {

constexpr int shift_keys = 3;  // kbd_shift_state: either Shift

int aid_button(Aid aid) { return static_cast<int>(aid); }

bool toggle_quiet() {
  game.quiet = !game.quiet;
  group_set_latch(command_group, command_button::quiet, game.quiet);
  return false;
}

bool cmd_about() {
  open_card(Card::About, 0);
  return false;
}

bool cmd_exit() { return carry_out_command(TurnCommand::Exit); }

bool cmd_best() {
  open_card(Card::Best, 0);
  return false;
}

bool cmd_new() {
  const bool turn_used = carry_out_command(TurnCommand::GiveUp);
  group_draw_button(command_group, command_button::new_game, Press::Up);
  return turn_used;
}

bool cmd_card() {
  open_card(Card::Freeware, 0);
  return false;
}

// The command group's buttons, in their order; each answers whether the turn is used up.
using CommandHandler = bool (*)();
CommandHandler const command_handlers[] = {cmd_about, cmd_exit, cmd_best,
                                           cmd_new,   cmd_card, toggle_quiet};

enum class KeyEffect { Done, ReturnAtOnce };

// The command a key stands for, when it is one that changes the game.
std::optional<TurnCommand> turn_command_of_key(int code) {
  switch (code) {
    case key::escape:
    case 'E':
    case 'e':
      return TurnCommand::Exit;
    case 'N':
    case 'n':
      return TurnCommand::GiveUp;
    case ' ':
    case '5':
      return TurnCommand::Stay;
    case '1':
    case key::end:
      return TurnCommand::DownLeft;
    case '2':
    case key::down:
      return TurnCommand::Down;
    case '3':
    case key::page_down:
      return TurnCommand::DownRight;
    case '4':
    case key::left:
      return TurnCommand::Left;
    case '6':
    case key::right:
      return TurnCommand::Right;
    case '7':
    case key::home:
      return TurnCommand::UpLeft;
    case '8':
    case key::up:
      return TurnCommand::Up;
    case '9':
    case key::page_up:
      return TurnCommand::UpRight;
    case 'L':
    case 'l':
      return TurnCommand::LastStand;
    case 'O':
    case 'o':
      return TurnCommand::OneToOne;
    case 'S':
    case 's':
      return TurnCommand::Sonic;
    case 'T':
    case 't':
      return TurnCommand::Teleport;
    default:
      return std::nullopt;
  }
}

std::optional<TurnCommand> turn_command_of_button(int pressed) {
  if (pressed == command_button::exit) return TurnCommand::Exit;
  if (pressed == command_button::new_game) return TurnCommand::GiveUp;
  return std::nullopt;
}

TurnCommand walk_command(int dx, int dy) {
  return static_cast<TurnCommand>(static_cast<int>(TurnCommand::Stay) + dx + 3 * dy);
}

// What the last carried-out key, click or walk was, for the recording.
std::optional<TurnCommand> played;

// A key's command shows its button going down as it is read, before the rules answer.
void show_key_press(TurnCommand command) {
  if (command == TurnCommand::Exit) {
    group_draw_button(command_group, command_button::exit, Press::Down);
  } else if (const std::optional<Aid> aid = aid_of(command)) {
    group_draw_button(aid_group, aid_button(*aid), Press::Down);
  }
}

// turn_used is the command's answer, and ReturnAtOnce skips the emptying of the keyboard and
// the redraw of the player.
KeyEffect carry_out_key(int code, bool& turn_used) {
  turn_used = false;
  played = turn_command_of_key(code);
  if (played) {
    show_key_press(*played);
    turn_used = carry_out_command(*played);
    const bool level_left = *played == TurnCommand::Exit || *played == TurnCommand::GiveUp;
    return level_left ? KeyEffect::ReturnAtOnce : KeyEffect::Done;
  }
  switch (code) {
    case 'A':
    case 'a':
      cmd_about();
      break;
    case 'B':
    case 'b':
      cmd_best();
      break;
    case 'C':
    case 'c':
      cmd_card();
      break;
    case 'Q':
    case 'q':
      turn_used = toggle_quiet();
      break;
    default:
      break;
  }
  return KeyEffect::Done;
}

// A button of the aids or the pad, whose commands stand in the panel's order from first.
bool carry_out_pressed(int pressed, TurnCommand first) {
  if (pressed == -1) return false;
  played = static_cast<TurnCommand>(static_cast<int>(first) + pressed);
  return carry_out_command(*played);
}

// The left button is down: the board, or one of the three groups the pointer is on.
bool carry_out_click() {
  if (pointer_in_rect(board_frame)) return board_click();
  if (pointer_in_rect(command_group.bounds)) {
    const int pressed = group_press(command_group);
    if (pressed == -1) return false;
    played = turn_command_of_button(pressed);
    return command_handlers[pressed]();
  }
  if (pointer_in_rect(aid_group.bounds)) {
    return carry_out_pressed(group_press(aid_group), TurnCommand::LastStand);
  }
  if (pointer_in_rect(pad_group.bounds)) {
    return carry_out_pressed(group_press_bevel(pad_group), TurnCommand::UpLeft);
  }
  return false;
}

// A window close or a signal: the game ends as with Esc, and is not recorded.
bool leave_on_quit() {
  game.mode = Mode::Quit;
  recording_command(TurnCommand::Exit, false);
  return true;
}

// A Teleport also lands when a repeat takes the turn back.
void record_played(bool turn_used, bool repeat) {
  if (played && (turn_used || *played == TurnCommand::Teleport)) {
    recording_command(*played, repeat);
  }
  played.reset();
}

}  // namespace

void draw_player_move() {
  draw_cell(game.prev_x, game.prev_y, Picture::Empty, false);
  game.prev_x = game.player_x;
  game.prev_y = game.player_y;
  draw_cell(game.player_x, game.player_y, Picture::Player, false);
}

namespace {
RecordedCommandReader recorded_commands = nullptr;
}  // namespace

void read_commands_from(RecordedCommandReader reader) { recorded_commands = reader; }
bool commands_recorded() { return recorded_commands != nullptr; }

bool read_command() {
  // Not recorded: Last Stand and One-to-one may be under way, reading no command, and a
  // playback ends a game left here by the turns its replay counts.
  if (kit_quit_requested()) {
    game.mode = Mode::Quit;
    return true;
  }
  if (aid_takes_turn()) return false;

  if (recorded_commands) return recorded_commands();
  recording_checkpoint();

  int code = game.mode == Mode::Repeat ? game.last_key : 0;
  bool turn_used = false;
  for (;;) {
    if (kit_quit_requested()) return leave_on_quit();
    if (kbd_key_waiting()) {
      game.mode = (kbd_shift_state() & shift_keys) != 0 ? Mode::Repeat : Mode::Normal;
      code = read_bios_key();
      game.last_key = code;
    }
    const bool repeat = game.mode == Mode::Repeat;
    if (code == 0) {
      turn_used = left_button_down() && carry_out_click();
    } else {
      const KeyEffect effect = carry_out_key(code, turn_used);
      if (effect == KeyEffect::ReturnAtOnce) {
        record_played(turn_used, repeat);
        return turn_used;
      }
      discard_keys();
      code = 0;
    }
    if (stop_repeat_beside_grindle()) turn_used = false;
    record_played(turn_used, repeat);
    if (turn_used) break;
  }

  if (game.player_x != game.prev_x || game.player_y != game.prev_y) draw_player_move();
  return !level_goes_on(game.mode);
}

bool board_click() {
  const int col = (mouse_x - board_frame.x1) / cell_size;
  const int row = (mouse_y - board_frame.y1) / cell_size;
  const int presses = mouse_press_count(0);
  if (col != game.player_x || row != game.player_y) {
    const int dx = col > game.player_x ? 1 : (col < game.player_x ? -1 : 0);
    const int dy = row > game.player_y ? 1 : (row < game.player_y ? -1 : 0);
    const int tx = game.player_x + dx;
    const int ty = game.player_y + dy;
    // A click only walks onto an empty square: it never pushes a heap.
    if (!on_board(tx, ty) || cell_at(tx, ty) != Cell::Empty) return false;
    game.player_x = tx;
    game.player_y = ty;
    played = walk_command(dx, dy);
    return true;
  }
  if (presses == 0) return false;  // a stay needs a fresh press, not a held button
  // A click let go before this read is still a click on the square, as long as it was let go
  // there: track_pointer with no button reads the pointer once.
  played = TurnCommand::Stay;
  scratch_rect.x1 = board_frame.x1 + cell_size * col;
  scratch_rect.y1 = board_frame.y1 + cell_size * row;
  scratch_rect.x2 = scratch_rect.x1 + cell_size;
  scratch_rect.y2 = scratch_rect.y1 + cell_size;
  return track_pointer(scratch_rect, 0);
}
