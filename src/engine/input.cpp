/*
 * Waits for the player's next command and carries it out, from the keyboard or the left button.
 * read_command polls until a handler returns nonzero: keys go through the table in carry_out_key,
 * clicks on the button groups through command_handlers, and clicks on the board through
 * board_click. Steps change the player's coordinates alone, and the piece is redrawn at the end
 * when they differ from prev_x and prev_y. The mode decides whether a command is read, repeated or
 * skipped.
 */
#include "engine/input.h"

#include "cards/cards.h"
#include "engine/actions.h"
#include "engine/board_render.h"
#include "engine/main_screen.h"
#include "engine/state.h"
#include "platform/poll.h"
#include "platform/services.h"
#include "ui/widgets.h"

// The order is tied to the offsets below: 0 to 5 are the command buttons, 6 to 9 the aids and 10
// to 18 the pad. Button 2 of the aids is entry 6 + 2 = 8, cmd_sonic, and button 4 of the pad is
// entry 14, stay.
CommandHandler const command_handlers[19] = {
    cmd_about,    cmd_exit,       cmd_best,       cmd_new,        cmd_card,
    cmd_quiet,    cmd_last_stand, cmd_one_to_one, cmd_sonic,      cmd_teleport,
    step_up_left, step_up,        step_up_right,  step_left,      stay,
    step_right,   step_down_left, step_down,      step_down_right};

namespace {

constexpr int16_t command_offset = 0;
constexpr int16_t aid_offset = 6;
constexpr int16_t pad_offset = 10;

void discard_keys() {
  while (kbd_key_waiting()) kbd_read_key();
}

uint16_t read_key() {
  const int16_t first = kbd_read_key();
  if (first != 0) return static_cast<uint16_t>(first);
  // A first read of 0 announces a special key whose code follows. It goes into the high byte, so
  // 0x48 becomes 0x4800, the up arrow, and is not taken for the letter H, which is 0x48 too.
  return static_cast<uint16_t>((kbd_read_key() & 0xFF) << 8);
}

int16_t toggle_quiet() {
  // Flips between 0 and 1, and the same value sets the latch of the button. The result 0 leaves
  // the turn unused.
  game.quiet = static_cast<int16_t>(game.quiet ^ 1);
  group_set_latch(command_group, 5, game.quiet);
  return 0;
}

enum class KeyEffect { Done, ReturnAtOnce };

// The key table; result is the handler's, and ReturnAtOnce skips the emptying and redraw.
KeyEffect carry_out_key(uint16_t key, int16_t& result) {
  result = 0;
  switch (key) {
    case 27:
    case 'E':
    case 'e':
      group_draw_button(command_group, 1, 1);
      game.mode = Quit;
      result = 1;
      return KeyEffect::ReturnAtOnce;
    case 'N':
    case 'n':
      // Returning at once also keeps read_command from turning this into a further wait or a
      // redraw.
      game.mode = GameOver;
      result = 1;
      return KeyEffect::ReturnAtOnce;
    case ' ':
    case '5':
      result = stay();
      break;
    case '1':
    case 0x4F00:
      result = step_down_left();
      break;
    case '2':
    case 0x5000:
      result = step_down();
      break;
    case '3':
    case 0x5100:
      result = step_down_right();
      break;
    case '4':
    case 0x4B00:
      result = step_left();
      break;
    case '6':
    case 0x4D00:
      result = step_right();
      break;
    case '7':
    case 0x4700:
      result = step_up_left();
      break;
    case '8':
    case 0x4800:
      result = step_up();
      break;
    case '9':
    case 0x4900:
      result = step_up_right();
      break;
    case 'A':
    case 'a':
      open_card(0, 0);
      break;
    case 'B':
    case 'b':
      open_card(1, 0);
      break;
    case 'C':
    case 'c':
      open_card(2, 0);
      break;
    case 'L':
    case 'l':
      // Drawn in state 1 before the handler runs; when the stand ends in a capture, player_caught
      // draws it back.
      group_draw_button(aid_group, 0, 1);
      result = cmd_last_stand();
      break;
    case 'O':
    case 'o':
      group_draw_button(aid_group, 1, 1);
      result = cmd_one_to_one();
      break;
    case 'Q':
    case 'q':
      result = toggle_quiet();
      break;
    case 'S':
    case 's':
      group_draw_button(aid_group, 2, 1);
      result = cmd_sonic();
      break;
    case 'T':
    case 't':
      group_draw_button(aid_group, 3, 1);
      result = cmd_teleport();
      break;
    default:
      break;
  }
  return KeyEffect::Done;
}

// The left button is down: the board, or one of the three groups the pointer is on.
int16_t carry_out_click() {
  int16_t p = -1;
  int16_t offset = 0;
  if (pointer_in_rect(board_frame)) return board_click();
  if (pointer_in_rect(command_group.bounds)) {
    p = group_press(command_group);
    offset = command_offset;
  } else if (pointer_in_rect(aid_group.bounds)) {
    p = group_press(aid_group);
    offset = aid_offset;
  } else if (pointer_in_rect(pad_group.bounds)) {
    p = group_press_bevel(pad_group);
    offset = pad_offset;
  }
  // -1 means that no button was chosen, or that the pointer was on none of the groups; adding an
  // offset to it would pick a wrong handler.
  if (p == -1) return 0;
  return command_handlers[p + offset]();
}

// A window close or a signal: the game ends as with Esc, and is not recorded.
int16_t leave_on_quit() {
  game.mode = Quit;
  return 1;
}

}  // namespace

int16_t read_command() {
  // Asked before the modes are looked at, since a Last Stand returns just below and would
  // otherwise not notice the request.
  if (kit_quit_requested()) return leave_on_quit();
  if (game.mode == LastStand) return 0;
  if (game.mode == OneToOne) {
    // The wait goes on as long as no Grindle is adjacent. When one is, the mode ends and this same
    // call goes on to read a command.
    if (!grindle_adjacent()) return 0;
    game.mode = Normal;
    group_draw_button(aid_group, 1, 0);
  }

  // A running repeat starts with the last key, so it is carried out without a new press; a key
  // already waiting replaces it below.
  uint16_t key = game.mode == Repeat ? static_cast<uint16_t>(game.last_key) : 0;
  int16_t result = 0;
  for (;;) {
    if (kit_quit_requested()) return leave_on_quit();
    if (kbd_key_waiting()) {
      // Either of the two low shift bits starts a repeat, and a key without them ends one.
      game.mode = (kbd_shift_state() & 3) != 0 ? Repeat : Normal;
      key = read_key();
      game.last_key = static_cast<int16_t>(key);
    }
    if (key == 0) {
      result = 0;
      if (mouse_present && (mouse_state() & 1) != 0) result = carry_out_click();
    } else {
      if (carry_out_key(key, result) == KeyEffect::ReturnAtOnce) return result;
      // Drops keys typed while the handler ran, so they do not act as commands for a board the
      // player had not yet seen.
      discard_keys();
      key = 0;
    }
    // Tested after the step and before it is drawn, so putting the coordinates back is enough. No
    // heap has to go back either, as push_heap ends a repeat instead of pushing. With result 0 the
    // loop then waits for a fresh command.
    if (game.mode == Repeat && grindle_adjacent()) {
      // A repeated command never ends next to a Grindle: back to where the piece is drawn.
      game.player_x = game.prev_x;
      game.player_y = game.prev_y;
      game.mode = Normal;
      result = 0;
    }
    if (result != 0) break;
  }

  // After a teleport both pairs are already equal, so this is skipped.
  if (game.player_x != game.prev_x || game.player_y != game.prev_y) {
    draw_cell(game.prev_x, game.prev_y, Empty, 0);
    game.prev_x = game.player_x;
    game.prev_y = game.player_y;
    draw_cell(game.player_x, game.player_y, Player, 0);
  }
  // Clicks on Exit and New come through here with a nonzero result too, so the answer is taken
  // from the mode and not from result.
  return (game.mode & 3) == 0 ? 1 : 0;
}

int16_t board_click() {
  // An offset of 40 pixels from the frame gives column 40 / 18 = 2.
  const int16_t col = static_cast<int16_t>((mouse_x - board_frame.x1) / 18);
  const int16_t row = static_cast<int16_t>((mouse_y - board_frame.y1) / 18);
  const int16_t presses = mouse_press_count(0);
  if (col != game.player_x || row != game.player_y) {
    // The step goes one square towards the click, however far away it is: five columns right and
    // two rows up gives (1, -1), a diagonal step.
    const int16_t dx =
        static_cast<int16_t>(col > game.player_x ? 1 : (col < game.player_x ? -1 : 0));
    const int16_t dy =
        static_cast<int16_t>(row > game.player_y ? 1 : (row < game.player_y ? -1 : 0));
    const int16_t tx = static_cast<int16_t>(game.player_x + dx);
    const int16_t ty = static_cast<int16_t>(game.player_y + dy);
    // A click only walks onto an empty square: it never pushes a heap.
    if (!on_board(tx, ty) || cell_at(tx, ty) != Empty) return 0;
    game.player_x = tx;
    game.player_y = ty;
    return 1;
  }
  if (presses == 0) return 0;  // a stay needs a fresh press, not a held button
  if ((mouse_state() & 1) == 0) return 0;
  // Covers the player's own square, 18 pixels each way, and track_pointer decides whether the
  // click counts as a stay.
  scratch_rect.x1 = static_cast<int16_t>(board_frame.x1 + 18 * col);
  scratch_rect.y1 = static_cast<int16_t>(board_frame.y1 + 18 * row);
  scratch_rect.x2 = static_cast<int16_t>(scratch_rect.x1 + 18);
  scratch_rect.y2 = static_cast<int16_t>(scratch_rect.y1 + 18);
  return track_pointer(scratch_rect, 0);
}

int16_t cmd_about() {
  // A card may be opened at any moment of the turn: the result 0 sends read_command back to
  // waiting.
  open_card(0, 0);
  return 0;
}

int16_t cmd_exit() {
  game.mode = Quit;
  return 1;
}

int16_t cmd_best() {
  open_card(1, 0);
  return 0;
}

int16_t cmd_new() {
  // Ends the game with the same mode as the N key, and also draws the clicked button back.
  game.mode = GameOver;
  group_draw_button(command_group, 3, 0);
  return 1;
}

int16_t cmd_card() {
  open_card(2, 0);
  return 0;
}

int16_t cmd_quiet() { return toggle_quiet(); }
