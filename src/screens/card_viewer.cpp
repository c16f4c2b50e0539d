// Opening a card over the board, and the frame that every card shares.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "kit/cp437.h"
#include "kit/gfx.h"
#include "kit/poll.h"
#include "rules/state.h"
#include "screens/board_card.h"
#include "screens/board_render.h"
#include "screens/card_parts.h"
#include "screens/cards.h"
#include "screens/hof_screen.h"
#include "screens/main_screen.h"
#include "system/host.h"
#include "system/utf8.h"
#include "ui/pointer.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

const char* const card_titles[card_count] = {
    "Skrandel 1.3 - The Game of Logic",
    "Grindles Smashers' Hall of Fame",
    "Game for you, Postcard for me",
};

namespace {

// Waits for a key, or for the left button when there is a mouse. A quit request ends it.
void wait_for_key_or_click() {
  for (;;) {
    if (kbd_key_waiting() != 0) return;
    if (ui_left_button_down()) return;
    if (kit_quit_requested()) return;
    kit_poll(true);
  }
}

// The click that closed the card must not reach the board or the panel afterwards.
void wait_for_release() {
  while ((mouse_state() & left_button) != 0 && !kit_quit_requested()) kit_poll(true);
}

int card_button(Card card) { return 2 * static_cast<int>(card); }

// --- the card's words, for a host that lays them out itself ---------------------------------
constexpr int glyph_width = 8;
constexpr int shadow_reach = 2;  // a title's shadow lies this close to the title

// A text drawn again where one was drawn before (the name typed in) replaces it; a shadow,
// the same text a pixel or two off, is the same words.
std::vector<DrawnText> words_shown(const std::vector<DrawnText>& drawn) {
  std::vector<DrawnText> shown;
  for (const DrawnText& text : drawn) {
    const auto same_place = std::find_if(shown.begin(), shown.end(), [&](const DrawnText& s) {
      return s.left == text.left && s.top == text.top;
    });
    if (same_place != shown.end()) {
      same_place->text = text.text;
      continue;
    }
    const bool shadow = std::any_of(shown.begin(), shown.end(), [&](const DrawnText& s) {
      return s.text == text.text && std::abs(s.left - text.left) <= shadow_reach &&
             std::abs(s.top - text.top) <= shadow_reach;
    });
    if (!shadow) shown.push_back(text);
  }
  std::stable_sort(shown.begin(), shown.end(), [](const DrawnText& a, const DrawnText& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  return shown;
}

struct WordLine {
  int left = 0;
  int right = 0;     // just past its last letter
  std::string text;  // UTF-8
};

// One line for each height texts were drawn at; texts apart on a line get a space between.
std::vector<WordLine> word_lines(const std::vector<DrawnText>& drawn) {
  std::vector<WordLine> lines;
  int line_top = 0;
  for (const DrawnText& text : words_shown(drawn)) {
    const int right = text.left + glyph_width * static_cast<int>(text.text.size());
    if (lines.empty() || text.top != line_top) {
      lines.push_back(WordLine{text.left, right, ""});
      line_top = text.top;
    } else if (text.left > lines.back().right) {
      lines.back().text += ' ';
    }
    for (char byte : text.text)
      utf8_append(lines.back().text, kit_cp437_to_unicode(static_cast<uint8_t>(byte)));
    lines.back().right = std::max(lines.back().right, right);
  }
  return lines;
}

// Side by side on the card (a postcard's message and its address), two columns of lines
// interleave by height: each stretch of lines that all keep to one half, both halves in it,
// is read as its left half first.
void read_columns_in_turn(std::vector<WordLine>& lines, int centre) {
  const auto in_left = [centre](const WordLine& line) { return line.right <= centre; };
  const auto in_right = [centre](const WordLine& line) { return line.left >= centre; };
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = start;
    while (end < lines.size() && (in_left(lines[end]) || in_right(lines[end]))) ++end;
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = lines.begin() + static_cast<std::ptrdiff_t>(end);
    if (std::any_of(first, last, in_left) && std::any_of(first, last, in_right))
      std::stable_partition(first, last, in_left);
    start = end + 1;
  }
}

// The four Grindles in the corners of the board, as the icon sheet draws them.
void draw_corner_grindles(const Rect& f) {
  const int left = f.x1 + 5;
  const int right = f.x2 - 20;
  const int top = f.y1 + 5;
  const int bottom = f.y2 - 20;
  screen_draw_cell(left, top, Picture::Grindle, true);
  screen_draw_cell(right, top, Picture::Grindle, true);
  screen_draw_cell(left, bottom, Picture::Grindle, true);
  screen_draw_cell(right, bottom, Picture::Grindle, true);
}

}  // namespace

std::string screen_card_words(const std::vector<DrawnText>& drawn) {
  std::vector<WordLine> lines = word_lines(drawn);
  read_columns_in_turn(lines, (board_frame.x1 + board_frame.x2) / 2);
  std::string words;
  for (const WordLine& line : lines) {
    // Spaces that only placed a text on the picture.
    const size_t from = line.text.find_first_not_of(' ');
    if (from == std::string::npos) continue;
    if (!words.empty()) words += '\n';
    words.append(line.text, from, line.text.find_last_not_of(' ') + 1 - from);
  }
  return words;
}

void screen_draw_groove(int y) {
  const Rect& f = board_frame;
  ui_draw_bevel(Rect{f.x1, y, f.x2 - 1, y + 1}, 1, Bevel::Sunken);
}

void screen_draw_pieces(int x, int y, const Piece* pieces, int count) {
  if (count <= 0) return;
  kit_set_colour(pieces[0].color);
  kit_out_text_at(x, y, pieces[0].text);
  for (int i = 1; i < count; ++i) {
    kit_set_colour(pieces[i].color);
    kit_out_text(pieces[i].text);
  }
}

void screen_draw_runs(int x, int y, const char* const* rows, int row_count, int (*color_of)(char)) {
  for (int r = 0; r < row_count; ++r) {
    const char* row = rows[r];
    const int v = y + r;
    int start = 0;
    while (row[start] != '\0') {
      int end = start;
      while (row[end + 1] == row[start]) ++end;
      const int color = color_of(row[start]);
      if (color >= 0) {
        kit_set_colour(color);
        kit_line(x + start, v, x + end, v);
      }
      start = end + 1;
    }
  }
}

void screen_clear_board_for_card() {
  const Rect& f = board_frame;
  kit_rect(f.x1, f.y1, f.x2 + 1, f.y2 + 1, RectStyle::filled);
  if (game.icons_loaded) draw_corner_grindles(f);
}

// The title, shadowed, over the raised card and its first groove.
void screen_draw_card_frame(const char* title) {
  const Rect& f = board_frame;
  const int cx = (f.x1 + f.x2) >> 1;
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
  kit_set_text_align(Align::centre, Align::centre);
  kit_set_colour(colour::panel);
  kit_out_text_at(cx + 1, f.y1 + 18, title);
  kit_set_colour(colour::yellow);
  kit_out_text_at(cx, f.y1 + 16, title);
  kit_select_font(TextFont::rom_8x14, Backing::see_through);
  ui_draw_bevel(Rect{f.x1 + 1, f.y1 + 1, f.x2, f.y2}, 1, Bevel::Raised);
  screen_draw_groove(f.y1 + 27);
}

namespace {

// What a card shows: drawn, its words (read from what it drew unless it gives its own), and
// what it asks of the player before a key closes it.
struct CardShown {
  std::function<void()> draw;
  std::function<std::string()> own_words;
  std::function<void()> ask;
};

// The card drawn over the board with its command button held down, until a key or a click.
void show_over_board(int button, const CardShown& card) {
  const Rect f = board_frame;
  if (mouse_present != 0) mouse_hide();
  ui_group_draw_button(command_group, button, Press::Down);
  screen_clear_board_for_card();
  kit_keep_drawn_texts();
  card.draw();
  const std::vector<DrawnText> drawn = kit_take_drawn_texts();
  host_card_text((card.own_words ? card.own_words() : screen_card_words(drawn)).c_str());
  if (card.ask) card.ask();

  wait_for_key_or_click();
  if (mouse_present != 0) wait_for_release();
  ui_discard_keys();
  host_card_text(nullptr);

  kit_rect(f.x1, f.y1, f.x2, f.y2, RectStyle::filled);
  // Only the card that closes a game leaves the board to the next level's set-up. A card
  // opened during a Shift-held repeat must bring the board back too, or the heaps that never
  // change again would stay hidden for the rest of the level.
  if (game.mode != Mode::GameOver) screen_redraw_board();
  ui_group_draw_button(command_group, button, Press::Up);
  if (mouse_present != 0) mouse_show();
}

constexpr const char* board_card_title = "Grindles Smashers' Board of the Day";

// The hall of fame's words come as a table, and follow the name as it is typed.
void open_best_card(int place) {
  const auto draw = [place] {
    screen_draw_card_frame(card_titles[static_cast<int>(Card::Best)]);
    screen_hof_draw(place);
  };
  const auto words = [place] { return screen_hof_words(place); };
  const auto ask = [place] {
    screen_hof_enter_name(place, [place](const char* typed, int caret) {
      host_card_text(screen_hof_words(place, typed, caret).c_str());
    });
    host_card_text(screen_hof_words(place).c_str());
  };
  show_over_board(card_button(Card::Best), CardShown{draw, words, ask});
}

}  // namespace

void screen_open_card(Card card, int place) {
  if (card == Card::Best) {
    open_best_card(place);
    return;
  }
  show_over_board(card_button(card), CardShown{[&] { screen_draw_card(card, place); }, {}, {}});
}

// Opened after a game, from the Best card's button as that card is.
void screen_open_board_card(const BoardCard& card) {
  const auto draw = [&card] {
    screen_draw_card_frame(board_card_title);
    screen_draw_board_card(card);
  };
  show_over_board(card_button(Card::Best), CardShown{draw, {}, {}});
}

void screen_draw_card(Card card, int place) {
  screen_draw_card_frame(card_titles[static_cast<int>(card)]);
  switch (card) {
    case Card::About:
      screen_draw_about_card();
      break;
    case Card::Best:
      screen_hof_show(place);
      break;
    case Card::Freeware:
      screen_draw_freeware_card();
      break;
  }
}
