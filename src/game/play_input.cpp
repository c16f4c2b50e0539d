#include "game/play_input.h"

#include <optional>

#include "game/key_bindings.h"
#include "game/recording.h"
#include "game/settings.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/poll.h"
#include "rules/actions.h"
#include "rules/commands.h"
#include "rules/state.h"
#include "rules/turns.h"
#include "screens/board_render.h"
#include "screens/cards.h"
#include "screens/main_screen.h"
#include "ui/pointer.h"
#include "ui/widgets.h"

namespace {

constexpr int shift_keys = 3;  // kbd_shift_state: either Shift

int aid_button(Aid aid) { return static_cast<int>(aid); }

void toggle_quiet() {
  game.quiet = !game.quiet;
  ui_group_set_latch(command_group, command_button::quiet, game.quiet);
  settings_keep_current();
}

void cmd_about() { screen_open_card(Card::About, 0); }

void cmd_best() { screen_open_card(Card::Best, 0); }

void cmd_card() { screen_open_card(Card::Freeware, 0); }

// What the command group's buttons other than Exit and New do; none uses the turn.
void press_command_button(int pressed) {
  switch (pressed) {
    case command_button::about:
      cmd_about();
      break;
    case command_button::best:
      cmd_best();
      break;
    case command_button::card:
      cmd_card();
      break;
    case command_button::quiet:
      toggle_quiet();
      break;
    default:
      break;
  }
}

// The command a key stands for, when it is one that changes the game.
std::optional<TurnCommand> turn_command_of_key(int code) {
  switch (key_bindings_command_of(code)) {
    case KeyCommand::Exit:
      return TurnCommand::Exit;
    case KeyCommand::NewGame:
      return TurnCommand::GiveUp;
    case KeyCommand::Stay:
      return TurnCommand::Stay;
    case KeyCommand::DownLeft:
      return TurnCommand::DownLeft;
    case KeyCommand::Down:
      return TurnCommand::Down;
    case KeyCommand::DownRight:
      return TurnCommand::DownRight;
    case KeyCommand::Left:
      return TurnCommand::Left;
    case KeyCommand::Right:
      return TurnCommand::Right;
    case KeyCommand::UpLeft:
      return TurnCommand::UpLeft;
    case KeyCommand::Up:
      return TurnCommand::Up;
    case KeyCommand::UpRight:
      return TurnCommand::UpRight;
    case KeyCommand::LastStand:
      return TurnCommand::LastStand;
    case KeyCommand::OneToOne:
      return TurnCommand::OneToOne;
    case KeyCommand::Sonic:
      return TurnCommand::Sonic;
    case KeyCommand::Teleport:
      return TurnCommand::Teleport;
    default:
      return std::nullopt;
  }
}

// A key's command shows its button going down as it is read, before the rules answer.
void show_key_press(TurnCommand command) {
  if (command == TurnCommand::Exit) {
    ui_group_draw_button(command_group, command_button::exit, Press::Down);
  } else if (const std::optional<Aid> aid = command_aid_of(command)) {
    ui_group_draw_button(aid_group, aid_button(*aid), Press::Down);
  }
}

// The keys that change nothing of the game.
void carry_out_other_key(int code) {
  switch (key_bindings_command_of(code)) {
    case KeyCommand::About:
      cmd_about();
      break;
    case KeyCommand::Best:
      cmd_best();
      break;
    case KeyCommand::Card:
      cmd_card();
      break;
    case KeyCommand::Quiet:
      toggle_quiet();
      break;
    default:
      break;
  }
}

struct Square {
  int col, row;
  bool operator==(const Square&) const = default;
};

Square square_at(int x, int y) {
  return Square{(x - board_frame.x1) / cell_size, (y - board_frame.y1) / cell_size};
}

bool point_on_board(const MousePoint& p) {
  return p.x >= board_frame.x1 && p.y >= board_frame.y1 && p.x <= board_frame.x2 &&
         p.y <= board_frame.y2;
}

// A click already let go counts where it was made: pressed and let go on one square of the
// board (where the pointer is now does not matter). A press dragged to another square is none.
std::optional<Square> let_go_click() {
  const MousePoint pressed = mouse_last_press(0);
  const MousePoint released = mouse_last_release(0);
  if (!point_on_board(pressed) || !point_on_board(released)) return std::nullopt;
  const Square square = square_at(pressed.x, pressed.y);
  if (square != square_at(released.x, released.y)) return std::nullopt;
  return square;
}

// One square towards the target, onto an empty square only: a click never pushes a heap.
std::optional<TurnCommand> step_towards(const Square& target) {
  const int dx = target.col > game.player_x ? 1 : (target.col < game.player_x ? -1 : 0);
  const int dy = target.row > game.player_y ? 1 : (target.row < game.player_y ? -1 : 0);
  const int tx = game.player_x + dx;
  const int ty = game.player_y + dy;
  if (!board_contains(tx, ty) || board_cell_at(tx, ty) != Cell::Empty) return std::nullopt;
  return command_for_walk(dx, dy);
}

// A click on the board walks one square towards it, or stays where the player stands.
std::optional<TurnCommand> board_click_command() {
  const int presses = mouse_press_count(0);
  const bool held = (mouse_state() & left_button) != 0;
  std::optional<Square> target;
  if (held) {
    target = square_at(mouse_x, mouse_y);
  } else if (presses != 0) {
    target = let_go_click();
  }
  if (!target) return std::nullopt;
  const Square own{game.player_x, game.player_y};
  if (*target != own) return step_towards(*target);
  // A stay needs a fresh press, not a held button, and one made on the player's own square:
  // a press elsewhere dragged onto him, or one let go while the board was drawn, is none.
  if (presses == 0) return std::nullopt;
  const MousePoint pressed = mouse_last_press(0);
  if (!point_on_board(pressed) || square_at(pressed.x, pressed.y) != own) return std::nullopt;
  return TurnCommand::Stay;
}

// Where the command being carried out came from.
enum class Origin { Key, NewButton, Other };

// The player's keys and clicks as the source of the rules' turn loop.
class PlayerInput final : public CommandSource {
 public:
  bool level_ends_before_turn() override {
    // Not recorded: Last Stand and One-to-one may be under way, reading no command.
    if (!kit_quit_requested()) return false;
    game.mode = Mode::Quit;
    return true;
  }

  void turn_starts() override {
    recording_checkpoint();
    code_ = game.mode == Mode::Repeat ? game.last_key : 0;
  }

  std::optional<GivenCommand> next_command() override {
    for (;;) {
      if (kit_quit_requested()) {
        leave_on_quit();
        return std::nullopt;
      }
      if (kbd_key_waiting()) {
        game.mode = (kbd_shift_state() & shift_keys) != 0 ? Mode::Repeat : Mode::Normal;
        code_ = ui_read_bios_key();
        game.last_key = code_;
      }
      const bool repeat = game.mode == Mode::Repeat;
      if (std::optional<TurnCommand> command = command_of_event()) {
        return GivenCommand{*command, repeat};
      }
      action_stop_repeat_beside_grindle();
    }
  }

  void carried_out(const GivenCommand& given, bool turn_used) override {
    if (origin_ == Origin::Key) {
      // A key that leaves the level leaves the keys typed after it to what follows.
      const bool level_left =
          given.command == TurnCommand::Exit || given.command == TurnCommand::GiveUp;
      if (!level_left) ui_discard_keys();
      code_ = 0;
    } else if (origin_ == Origin::NewButton) {
      ui_group_draw_button(command_group, command_button::new_game, Press::Up);
    }
    // A Teleport also lands when a repeat takes the turn back.
    if (turn_used || given.command == TurnCommand::Teleport) {
      recording_command(given.command, given.repeat);
    }
  }

  void player_turn_done() override {
    if (game.player_x != game.prev_x || game.player_y != game.prev_y) play_input_draw_player_move();
  }

  void grindles_moved(bool /*over*/) override { recording_turn_done(); }

 private:
  // The command of the key just read or of a click; the other keys and buttons are answered
  // here.
  std::optional<TurnCommand> command_of_event() {
    origin_ = Origin::Other;
    if (code_ == 0) return ui_left_button_down() ? click_command() : std::nullopt;
    if (const std::optional<TurnCommand> command = turn_command_of_key(code_)) {
      origin_ = Origin::Key;
      show_key_press(*command);
      return command;
    }
    carry_out_other_key(code_);
    ui_discard_keys();
    code_ = 0;
    return std::nullopt;
  }

  // The left button is down: the board, or one of the three groups the pointer is on.
  std::optional<TurnCommand> click_command() {
    if (ui_pointer_in_rect(board_frame)) return board_click_command();
    if (ui_pointer_in_rect(command_group.bounds)) {
      const int pressed = ui_group_press(command_group);
      if (pressed == command_button::exit) return TurnCommand::Exit;
      if (pressed == command_button::new_game) {
        origin_ = Origin::NewButton;
        return TurnCommand::GiveUp;
      }
      press_command_button(pressed);
      return std::nullopt;
    }
    if (ui_pointer_in_rect(aid_group.bounds)) {
      const int pressed = ui_group_press(aid_group);
      if (pressed == -1) return std::nullopt;
      return command_for_aid(pressed);
    }
    if (ui_pointer_in_rect(pad_group.bounds)) {
      const int pressed = ui_group_press_bevel(pad_group);
      if (pressed == -1) return std::nullopt;
      return command_for_pad(pressed);
    }
    return std::nullopt;
  }

  // A window close or a signal: the game ends as with Esc, and is not recorded.
  static void leave_on_quit() {
    game.mode = Mode::Quit;
    recording_command(TurnCommand::Exit, false);
  }

  int code_ = 0;
  Origin origin_ = Origin::Other;
};

PlayerInput the_player;

}  // namespace

void play_input_draw_player_move() {
  screen_draw_cell(game.prev_x, game.prev_y, Picture::Empty, false);
  game.prev_x = game.player_x;
  game.prev_y = game.player_y;
  screen_draw_cell(game.player_x, game.player_y, Picture::Player, false);
}

CommandSource& play_input_source() { return the_player; }

bool play_input_read_command() { return turns_play_player_turn(the_player); }
