#include "game/input.h"

#include <optional>

#include "game/recording.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/poll.h"
#include "rules/actions.h"
#include "rules/state.h"
#include "screens/board_render.h"
#include "screens/cards.h"
#include "screens/main_screen.h"
#include "ui/keys.h"
#include "ui/pointer.h"
#include "ui/widgets.h"

CommandHandler const command_handlers[command_count] = {
    cmd_about,    cmd_exit,       cmd_best,       cmd_new,        cmd_card,
    cmd_quiet,    cmd_last_stand, cmd_one_to_one, cmd_sonic,      cmd_teleport,
    step_up_left, step_up,        step_up_right,  step_left,      stay,
    step_right,   step_down_left, step_down,      step_down_right};

namespace {

constexpr int command_offset = 0;
constexpr int aid_offset = 6;
constexpr int pad_offset = 10;
constexpr int shift_keys = 3;  // kbd_shift_state: either Shift

int aid_button(Aid aid) { return static_cast<int>(aid); }

bool toggle_quiet() {
  game.quiet = !game.quiet;
  group_set_latch(command_group, command_button::quiet, game.quiet);
  return false;
}

// An aid's button goes down as its key is read, before the rules answer.
bool pressed_aid(Aid aid, bool (*command)()) {
  group_draw_button(aid_group, aid_button(aid), Press::Down);
  return command();
}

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

// The entries of command_handlers that change the game, by index.
std::optional<TurnCommand> turn_command_of_handler(int index) {
  constexpr int exit_index = 1;
  constexpr int new_index = 3;
  constexpr int first_aid_index = 6;
  if (index == exit_index) return TurnCommand::Exit;
  if (index == new_index) return TurnCommand::GiveUp;
  if (index < first_aid_index || index >= command_count) return std::nullopt;
  return static_cast<TurnCommand>(static_cast<int>(TurnCommand::LastStand) + index -
                                  first_aid_index);
}

TurnCommand walk_command(int dx, int dy) {
  return static_cast<TurnCommand>(static_cast<int>(TurnCommand::Stay) + dx + 3 * dy);
}

// What the last carried-out key, click or walk was, for the recording.
std::optional<TurnCommand> played;

// The key table; turn_used is the handler's answer, and ReturnAtOnce skips the emptying of
// the keyboard and the redraw of the player.
KeyEffect carry_out_key(int code, bool& turn_used) {
  turn_used = false;
  played = turn_command_of_key(code);
  switch (code) {
    case key::escape:
    case 'E':
    case 'e':
      group_draw_button(command_group, command_button::exit, Press::Down);
      game.mode = Mode::Quit;
      turn_used = true;
      return KeyEffect::ReturnAtOnce;
    case 'N':
    case 'n':
      game.mode = Mode::GameOver;
      turn_used = true;
      return KeyEffect::ReturnAtOnce;
    case ' ':
    case '5':
      turn_used = stay();
      break;
    case '1':
    case key::end:
      turn_used = step_down_left();
      break;
    case '2':
    case key::down:
      turn_used = step_down();
      break;
    case '3':
    case key::page_down:
      turn_used = step_down_right();
      break;
    case '4':
    case key::left:
      turn_used = step_left();
      break;
    case '6':
    case key::right:
      turn_used = step_right();
      break;
    case '7':
    case key::home:
      turn_used = step_up_left();
      break;
    case '8':
    case key::up:
      turn_used = step_up();
      break;
    case '9':
    case key::page_up:
      turn_used = step_up_right();
      break;
    case 'A':
    case 'a':
      open_card(Card::About, 0);
      break;
    case 'B':
    case 'b':
      open_card(Card::Best, 0);
      break;
    case 'C':
    case 'c':
      open_card(Card::Freeware, 0);
      break;
    case 'L':
    case 'l':
      turn_used = pressed_aid(Aid::LastStand, cmd_last_stand);
      break;
    case 'O':
    case 'o':
      turn_used = pressed_aid(Aid::OneToOne, cmd_one_to_one);
      break;
    case 'Q':
    case 'q':
      turn_used = toggle_quiet();
      break;
    case 'S':
    case 's':
      turn_used = pressed_aid(Aid::Sonic, cmd_sonic);
      break;
    case 'T':
    case 't':
      turn_used = pressed_aid(Aid::Teleport, cmd_teleport);
      break;
    default:
      break;
  }
  return KeyEffect::Done;
}

// The left button is down: the board, or one of the three groups the pointer is on.
bool carry_out_click() {
  int pressed = -1;
  int offset = 0;
  if (pointer_in_rect(board_frame)) return board_click();
  if (pointer_in_rect(command_group.bounds)) {
    pressed = group_press(command_group);
    offset = command_offset;
  } else if (pointer_in_rect(aid_group.bounds)) {
    pressed = group_press(aid_group);
    offset = aid_offset;
  } else if (pointer_in_rect(pad_group.bounds)) {
    pressed = group_press_bevel(pad_group);
    offset = pad_offset;
  }
  if (pressed == -1) return false;
  played = turn_command_of_handler(pressed + offset);
  return command_handlers[pressed + offset]();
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
  if (game.mode == Mode::LastStand) return false;
  if (game.mode == Mode::OneToOne) {
    if (!grindle_adjacent()) return false;
    game.mode = Mode::Normal;
    group_draw_button(aid_group, aid_button(Aid::OneToOne), Press::Up);
  }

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
    if (game.mode == Mode::Repeat && grindle_adjacent()) {
      // A repeated command never ends next to a Grindle: back to where the piece is drawn.
      game.player_x = game.prev_x;
      game.player_y = game.prev_y;
      game.mode = Mode::Normal;
      turn_used = false;
    }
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

bool cmd_about() {
  open_card(Card::About, 0);
  return false;
}

bool cmd_exit() {
  game.mode = Mode::Quit;
  return true;
}

bool cmd_best() {
  open_card(Card::Best, 0);
  return false;
}

bool cmd_new() {
  game.mode = Mode::GameOver;
  group_draw_button(command_group, command_button::new_game, Press::Up);
  return true;
}

bool cmd_card() {
  open_card(Card::Freeware, 0);
  return false;
}

bool cmd_quiet() { return toggle_quiet(); }
