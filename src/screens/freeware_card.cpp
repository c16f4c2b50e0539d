// Card 2: the freeware note, and the postcard that asks for one back.
#include <string>

#include "kit/gfx.h"
#include "rules/state.h"
#include "screens/card_parts.h"
#include "screens/cards.h"
#include "screens/main_screen.h"
#include "ui/vocabulary.h"
#include "ui/widgets.h"

namespace {

constexpr int blue = colour::blue;
constexpr int green = colour::green;
constexpr int paper = colour::panel;
constexpr int field = colour::board;
constexpr int red = colour::red;
constexpr int brown = colour::brown;
constexpr int grey = colour::shadow;
constexpr int white = colour::white;

// One line of text in several colours. dy is added to the top edge given to draw_lines, and count
// says how many of the five pieces are in use, so it must be changed by hand whenever a piece is
// added or taken away.
struct Line {
  int dy;
  Piece pieces[5];
  int count;
};

// The two a-umlauts are byte 0x84 of the ROM fonts' code page, kept apart from the letters
// that follow so that no hex escape runs on.
constexpr Line note[] = {
    {50,
     {{"This program is ", white}, {"Freeware", grey}, {" eg. you don't have to pay", white}},
     3},
    {60,
     {{"anything for it as far as ", white},
      {"I", grey},
      {", ", white},
      {"the author", grey},
      {", am concerned.", white}},
     5},
    {70,
     {{"That's nothing, nada, niente, nichts, rien.. ei mit\x84\x84"
       "n!",
       white}},
     1},
    {80,
     {{"I hereby give it to you for ", white}, {"free", grey}, {". Actually that's only", white}},
     3},
    {90,
     {{"the \"", white}, {"right to use", grey}, {"\", but you got the idea. Use it well.", white}},
     3},
    {110,
     {{"Now ain't I a ", white},
      {"nice fellow", red},
      {" or what! ", white},
      {"Really", red},
      {" :-)", white}},
     5},
    {130,
     {{"You are encouraged to ", white}, {"distribute", grey}, {" this as much and wide", white}},
     3},
    {140,
     {{"as possible and give it to all ", white}, {"friends", grey}, {", enemies and", white}},
     3},
    {150, {{"every poor creature that can't run away fast enough.", white}}, 1},
    {170,
     {{"Well, there is ", white}, {"something", grey}, {" you could do for me.. Hmm..", white}},
     3},
    {180, {{"Let's see, what could that be..", white}}, 1},
};

// Here dy counts from the postcard's top edge, between the date at 15 and the signature at 200. A
// line may have 24 characters: the text starts 10 pixels inside the card, the dividing line stands
// 206 pixels in, and 24 characters of 8 pixels end at 202. One more would run over the line.
constexpr Line message[] = {
    {30, {{" Hi,", white}}, 1},
    {45, {{" I hope you enjoyed", white}}, 1},
    {55, {{"playing ", white}, {"Skrandel", grey}, {" as", white}}, 3},
    {65, {{"much as I did making it!", white}}, 1},
    {80, {{"Anyway, I'd be most", white}}, 1},
    {90, {{"grateful if you would", white}}, 1},
    {100, {{"consider it good enough", white}}, 1},
    {110, {{"to be worth sending me", white}}, 1},
    {120, {{"an ", white}, {"exotic postcard..", grey}}, 2},
    {135, {{"I'd really like to hear", white}}, 1},
    {145, {{"I'm not wasting my time,", white}}, 1},
    {155, {{"seriously :-)", white}}, 1},
    {170, {{"Oh, and hear about ", white}, {"you", grey}, {",", white}}, 3},
    {180, {{"too..", white}}, 1},
};

// The sender's initials, T S D, in a 25 x 9 box.
constexpr const char* monogram[] = {
    "XXXXXXX...XXXXX...XXXXXX.", "...X.....X.....X..X.....X", "...X.....X........X.....X",
    "...X.....X........X.....X", "...X......XXXXX...X.....X", "...X...........X..X.....X",
    "...X...........X..X.....X", "...X.....X.....X..X.....X", "...X......XXXXX...XXXXXX.",
};

// A handwritten "To" in front of the recipient's name.
constexpr const char* to_mark[] = {
    ".XX...X....", "X.....X....", "X....X..XX.", ".XX..X.X..X", "....X..X..X", "....X...XX.",
};

constexpr const char* stamp_picture[] = {
    "................B........", "..............BBBB.......", ".............BBBBBG......",
    "...B........BBBGGGGG.....", "..BBB.......BBBGbbG......", "...BBB......BBBbbbG......",
    "....BBBBBB.BBBBGGB.......", ".....BBBBBBBBBBBBB.......", ".......BBBBBBbbBBBB......",
    "........BBBBBBBbbBBB.....", "........BBBBBBBBBBBBB....", "........GBGBBBGBGGBBB....",
    "........GGGBBBBGGBGB.....", ".........GBGBGBBGBB......", ".........BBBBBBBBBB......",
    "..........bBGGBbb..B.....", "........GGGGWGGBBBbBB....", ".........GGGBGBGBbbBB....",
    ".........GGGGGGGBBBBb....", "...........GGGGGBBBBBB...", "............GGGGGBBBB....",
    "..........G.WGGGGGBbB....", "............GGGGGBbB.....", "..........GGGGGbGBBBB....",
    ".........GGGGGGbbBBGbB...", ".........GGGGGGGBbGbGB...", "......GGGGGGGGGGGBBGBB...",
    "......GGGGGGbGGGGBGGGG...", "...G..GGGGGGGGbGGGGbbGG..", "....GGGGbGGbbGGbGbGGbGGB.",
    "....GGGGGGGGbGbGbGGGbGbGG", "...GGGGGGGBbGGbGbbbbGGGb.", "...GGGGGbGGBGbGbGGbGbGG..",
    "....GGGGGbbGbGGGGbbGbG...", "....GGGGbGGGbGbGGGbGbG...", "....GGGGbbGbGbbGbGbbG....",
    "....GGGGGGGbGGGGbbbG.....", "....GbGGGGGGbGbGGbG......", "....GGGGGGGGGGGGGG.......",
    "GG....GGbGWWG............", "GG..G.GGGG...............", ".......G.................",
};

// The stamp's country must stay inside its 45-pixel field: at most 5 characters.
constexpr const char stamp_country[] = "OZ";
// sizeof counts the closing zero too, hence the 1 taken off. Five characters of 8 pixels, starting
// at p.x2 - 64, fill up to p.x2 - 25, which is the last column of the stamp's field.
static_assert(sizeof stamp_country - 1 <= 5);

// Run by the compiler in the assertions below: a row with a character too many or too few stops
// the build, where it would otherwise give a picture with a ragged edge. N is deduced from the
// array, so added rows are checked as well.
template <int N>
constexpr bool rows_are(const char* const (&rows)[N], size_t width) {
  for (const char* row : rows) {
    if (std::char_traits<char>::length(row) != width) return false;
  }
  return true;
}
static_assert(rows_are(monogram, 25));
static_assert(rows_are(to_mark, 11));
static_assert(rows_are(stamp_picture, 25));

// Turns a picture's character into a colour for screen_draw_runs, as stamp_color does; -1 is the
// answer for a character that has no colour.
int ink(char c) { return c == 'X' ? grey : -1; }

int stamp_color(char c) {
  switch (c) {
    case 'B':
      return brown;
    case 'G':
      return green;
    case 'b':
      return blue;
    case 'W':
      return white;
    default:
      return -1;
  }
}

// The length comes from the array's type, so the tables can grow without a count to keep in step,
// and a plain pointer does not compile.
template <typename T, int N>
constexpr int count_of(const T (&)[N]) {
  return N;
}

// The font and the alignment are the caller's to set beforehand; the colours travel with the
// pieces.
void draw_lines(int x, int y1, const Line* lines, int count) {
  for (int i = 0; i < count; ++i)
    screen_draw_pieces(x, y1 + lines[i].dy, lines[i].pieces, lines[i].count);
}

}  // namespace

void screen_draw_freeware_card() {
  const Rect& f = board_frame;
  const int cx = (f.x1 + f.x2) >> 1;
  const int cy = (f.y1 + f.y2) >> 1;

  // The lines are placed by their left ends, so the alignment has to be start before draw_lines;
  // screen_draw_postcard puts it back to centred at the end.
  kit_set_text_align(Align::start, Align::centre);
  kit_select_font(TextFont::rom_8x8, Backing::see_through);
  kit_set_colour(white);
  draw_lines(f.x1 + 15, f.y1, note, count_of(note));

  // q is the card's paper and p the same grown by a pixel on each side, so that the raised bevel
  // runs just outside the sunken one. With the frame at 14 to 463 down the screen, cy is 238 and p
  // begins at 217, clear of the note's last line at 194.
  const Rect q{cx - 205, cy - 20, cx + 205, cy + 200};
  const Rect p{q.x1 - 1, q.y1 - 1, q.x2 + 1, q.y2 + 1};
  kit_set_fill(solid_fill, paper, Backing::opaque);
  kit_rect(q.x1, q.y1, q.x2, q.y2, RectStyle::filled);
  ui_draw_bevel(q, 1, Bevel::Sunken);
  ui_draw_bevel(p, 1, Bevel::Raised);
  screen_draw_postcard(p);
}

// Everything is placed from p's edges or its middle, so the card can be drawn elsewhere, but the
// offsets suit the size given by screen_draw_freeware_card. The message fills the left half, the
// stamp and the address the right. The paper must be painted already.
void screen_draw_postcard(const Rect& p) {
  const int px = (p.x1 + p.x2) >> 1;
  const int py = (p.y1 + p.y2) >> 1;

  // The monogram's 25 columns run from px - 12 to px + 12, which centres it over the dividing
  // line.
  screen_draw_runs(px - 12, p.y1 + 14, monogram, count_of(monogram), ink);
  kit_set_colour(grey);
  kit_line(px, p.y1 + 29, px, p.y2 - 40);

  kit_select_font(TextFont::rom_8x8, Backing::see_through);
  kit_out_text_at(px - 24, p.y2 - 12, "Skran");
  // The icon is copied from sheet_image only once the icons are loaded, since main_screen.cpp also
  // uses that image for another picture and frees it. The bevel is drawn in either case, so
  // without icons its box just stays empty.
  if (game.icons_loaded) kit_blit_image(sheet_image, 0, 0, px - 8, p.y2 - 36, px + 8, p.y2 - 20);
  ui_draw_bevel(Rect{px - 9, p.y2 - 37, px + 9, p.y2 - 19}, 1, Bevel::Raised);

  ui_draw_bevel(Rect{p.x2 - 71, p.y1 + 14, p.x2 - 23, p.y1 + 75}, 1, Bevel::Raised);
  ui_draw_bevel(Rect{p.x2 - 70, p.y1 + 15, p.x2 - 24, p.y1 + 74}, 1, Bevel::Sunken);
  // The field lies inside the two bevels, 45 pixels wide and 58 high, and must be filled before
  // the picture and the country are drawn on it.
  kit_set_fill(solid_fill, field, Backing::opaque);
  kit_rect(p.x2 - 69, p.y1 + 16, p.x2 - 25, p.y1 + 73, RectStyle::filled);
  screen_draw_stamp_picture(p.x2 - 55, p.y1 + 20);

  // This grey also serves the address and its underlines, until the date changes to red.
  kit_set_colour(grey);
  kit_set_text_align(Align::start, Align::centre);
  kit_out_text_at(p.x2 - 64, p.y1 + 69, stamp_country);

  // A ruled line with its text centred 7 pixels above it. The second text starts at 29, not 16, to
  // leave room for the "To" mark, whose 11 columns run from px + 12 to px + 22.
  struct AddressLine {
    int underline_dy;  // from py
    int text_dx;       // from px
    const char* text;
  };
  static constexpr AddressLine address[] = {
      {-12, 16, "Skrandel 1.3"},    {8, 29, "The Developers"}, {28, 16, "12 Scrapheap Lane"},
      {48, 16, "00000 Grindleton"}, {68, 16, "Land of Oz"},
  };
  for (const AddressLine& a : address) {
    const int v = py + a.underline_dy;
    kit_line(px + 11, v, p.x2 - 25, v);
    kit_out_text_at(px + a.text_dx, v - 7, a.text);
  }
  screen_draw_runs(px + 12, py - 2, to_mark, count_of(to_mark), ink);

  kit_set_colour(red);
  kit_out_text_at(p.x1 + 10, p.y1 + 15, "Grindleton, 1.4.1994");
  kit_set_colour(white);
  draw_lines(p.x1 + 10, p.y1, message, count_of(message));
  kit_set_colour(red);
  kit_out_text_at(p.x1 + 10, p.y1 + 200, "The Skrandel developers");

  // Leaves the centred alignment and the larger font in force for whatever is drawn next.
  kit_set_text_align(Align::centre, Align::centre);
  kit_select_font(TextFont::rom_8x16, Backing::see_through);
}

void screen_draw_stamp_picture(int x, int y) {
  screen_draw_runs(x, y, stamp_picture, count_of(stamp_picture), stamp_color);
}
