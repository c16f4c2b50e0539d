// Card 0: the title's makers, the credits, the rules, the hints and the points.
#include <string>

#include "kit/gfx.h"
#include "screens/card_parts.h"
#include "screens/cards.h"
#include "screens/main_screen.h"
#include "ui/vocabulary.h"

namespace {

constexpr int white = colour::white;
constexpr int grey = colour::shadow;
constexpr int red = colour::red;

// One text line made of coloured pieces. count must equal the number of pieces written in the
// entry, at most 7, because the unused places hold null texts that must not be read.
struct Line {
  int dy;  // below the card's top edge
  Piece pieces[7];
  int count;
};

// The pieces are drawn end to end without a gap, so each space between two of them has to be part
// of a text.
constexpr Line credits[] = {
    {77, {{"Warm thanks to the makers of the ", white}, {"classic chase games", grey}}, 2},
    {87,
     {{"that inspired this one: the ", white}, {"pursuers", grey}, {" who always step", white}},
     3},
    {97,
     {{"towards you, the ", white}, {"heaps", grey}, {" they leave when they crash,", white}},
     3},
    {107, {{"and the simple rule that one ", white}, {"touch", grey}, {" ends it all.", white}}, 3},
    {127,
     {{"Written in ", white},
      {"C++20", grey},
      {" over ", white},
      {"SDL2", grey},
      {", built with ", white},
      {"CMake", grey},
      {",", white}},
     7},
    {137,
     {{"tested with ", white},
      {"GoogleTest", grey},
      {", ", white},
      {"Google Benchmark", grey},
      {", ", white},
      {"libFuzzer", grey}},
     6},
    {147,
     {{"and ", white},
      {"Xvfb", grey},
      {" with ", white},
      {"xdotool", grey},
      {", tidied by ", white},
      {"clang-format", grey},
      {".", white}},
     7},
    {167,
     {{"This is version ", white},
      {"1.3", grey},
      {" of ", white},
      {"Skrandel", grey},
      {", a game in the", white}},
     5},
    {177,
     {{"DOS", grey},
      {" style: ", white},
      {"16 colours", grey},
      {", a ", white},
      {"mouse", grey},
      {" and the ", white},
      {"PC speaker", grey}},
     7},
    {187,
     {{"on a ", white}, {"640 x 480", grey}, {" screen, with its own rules, board and", white}},
     3},
    {197, {{"tunes, in a window of its own.", white}}, 1},
};

// A hint's second line begins with six spaces, the width of "Hint: ", so at 8 pixels a character
// its words line up 48 pixels in, under those above.
constexpr Line rules[] = {
    {220, {{"Rules are simple:", red}}, 1},
    {235, {{"1.", grey}, {" You move, they move (always towards you).", white}}, 2},
    {245, {{"2.", grey}, {" A touch kills (only one item per square).", white}}, 2},
    {255, {{"3.", grey}, {" Destroy Grindles, stay alive.", white}}, 2},
    {270, {{"Hint:", grey}, {" Save Sonic Screwdriver(s) as long as possible.", white}}, 2},
    {280, {{"Hint:", grey}, {" Avoid Teleporting as long as possible.", white}}, 2},
    {290, {{"Hint:", grey}, {" When Grindles crash, there's a Scrapheap. Stand", white}}, 2},
    {300, {{"      behind one and let Grindles walk into it.", white}}, 1},
    {310, {{"Hint:", grey}, {" Make lots of Scrapheaps to stand behind.", white}}, 2},
    {320, {{"Hint:", grey}, {" You can use both mouse and keyboard numberpad.", white}}, 2},
    {330, {{"      Spacebar == take a step, but don't move.", white}}, 1},
    {340, {{"Hint:", grey}, {" My record is level 26 with 51965 points :-)", white}}, 2},
};

constexpr Line points_heading = {
    363, {{"Points per Grindle (", red}, {"there's 5 * level Grindles", grey}, {"):", red}}, 3};

// Name and value share one string, padded with spaces to form a column. lines_fit is not run on
// these, so a longer one has to be counted by hand.
constexpr const char* points[] = {
    "Crash                    10 points.",          "One-to-one                0 points.",
    "Laststand                15 points.",          "Sonic Screwdriver        20 points.",
    "Survived level bonus     100 * level points.",
};

// Lines start at x 24; the card's right edge stands at x 481, so 57 characters of 8x8 fit.
constexpr int max_line_chars = 57;

// Adds up the pieces of each line at compile time: rule 1 is 2 + 42 = 44 characters and passes,
// while a single line of 58 fails the whole table.
constexpr bool lines_fit(const Line* lines, int count) {
  for (int i = 0; i < count; ++i) {
    size_t length = 0;
    for (int p = 0; p < lines[i].count; ++p) {
      length += std::char_traits<char>::length(lines[i].pieces[p].text);
    }
    if (length > max_line_chars) return false;
  }
  return true;
}
// An overlong line stops the build here instead of running past the card's edge.
static_assert(lines_fit(credits, sizeof credits / sizeof credits[0]));
static_assert(lines_fit(rules, sizeof rules / sizeof rules[0]));

// Needs start alignment and the 8x8 font set beforehand. Each piece sets its own colour, so the
// last one's colour stays current afterwards.
void draw_lines(int x, int y1, const Line* lines, int count) {
  for (int i = 0; i < count; ++i)
    screen_draw_pieces(x, y1 + lines[i].dy, lines[i].pieces, lines[i].count);
}

}  // namespace

// Expects screen_draw_card_frame to have run, since the two centred lines at the top use the
// alignment and font it leaves.
void screen_draw_about_card() {
  const Rect& f = board_frame;
  const int cx = (f.x1 + f.x2) >> 1;
  // The limit of 57 characters rests on this start: (481 - 24) / 8 gives 57 whole characters, so a
  // wider margin lowers it.
  const int x = f.x1 + 10;

  kit_set_colour(red);
  kit_out_text_at(cx, f.y1 + 40, "Copyright (C) 1994-2026 the Skrandel developers");
  kit_out_text_at(cx, f.y1 + 54, "All rights reserved. This program is freeware.");
  screen_draw_groove(f.y1 + 65);

  kit_set_colour(white);
  kit_set_text_align(Align::start, Align::centre);
  kit_select_font(TextFont::rom_8x8, Backing::see_through);
  draw_lines(x, f.y1, credits, sizeof credits / sizeof credits[0]);
  screen_draw_groove(f.y1 + 208);
  draw_lines(x, f.y1, rules, sizeof rules / sizeof rules[0]);
  screen_draw_groove(f.y1 + 351);
  draw_lines(x, f.y1, &points_heading, 1);

  // points_heading ends in a red piece, so white has to be set again.
  kit_set_colour(white);
  // The bound 5 is the length of points, so a sixth entry needs a larger one.
  for (int i = 0; i < 5; ++i) kit_out_text_at(x, f.y1 + 378 + 10 * i, points[i]);
  // screen_draw_cell centres its letters without setting the alignment, so the card must not leave
  // start alignment behind.
  kit_set_text_align(Align::centre, Align::centre);
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
}
