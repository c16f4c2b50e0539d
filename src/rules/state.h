// The game's data: the board, the one GameState and the random generator.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

enum class Cell : uint8_t { Empty = 0, Heap = 1, Grindle = 2 };

// What one board square shows; the values are the icon sheet's and the glyph table's order.
enum class Picture {
  Empty = 0,
  Heap = 1,
  Grindle = 2,
  Player = 3,
  PlayerHit = 4,
  GrindleUp = 5,  // a Grindle that just stepped up
  GrindleDown = 6,
  GrindleLeft = 7,
  GrindleRight = 8,
};
constexpr int picture_count = 9;

// Quit and GameOver end the level; every other mode lets it go on.
enum class Mode {
  Quit = 0,
  Normal = 1,
  LastStand = 2,
  SonicBlast = 3,  // only while the blast's kills are scored
  GameOver = 4,
  OneToOne = 5,
  Repeat = 6,  // a Shift-held command repeating
};

constexpr bool level_goes_on(Mode mode) { return mode != Mode::Quit && mode != Mode::GameOver; }

constexpr int board_columns = 26;
constexpr int board_rows = 25;
constexpr int board_squares = board_columns * board_rows;

// Column-major: square (x, y) is element 25 x + y.
struct Board {
  Cell cells[board_squares];
};

struct GameState {
  Mode mode = Mode::Quit;
  int level = 0;
  int grindles_left = 0;
  int sonic_count = 0;
  bool quiet = false;
  bool first_teleport = false;         // no Teleport yet on this level
  std::optional<std::string> hof_dir;  // CDTMP, or none
  int hof_section = 0;
  bool icons_loaded = false;
  int score = 0;
  bool score_out_of_range = false;  // points beyond the 32-bit range were kept from the score
  uint32_t seed = 1;                // the generator's register
  int player_x = 0, player_y = 0;
  int prev_x = 0, prev_y = 0;  // where the player is drawn
  int last_key = 0;            // the BIOS code a Shift-held command repeats
};

// Points onto the score; the score stops at the 32-bit range's end and notes it was reached.
void add_points(int64_t points);

extern Board board;
extern GameState game;

inline Cell& cell_at(int x, int y) { return board.cells[x * board_rows + y]; }
inline bool on_board(int x, int y) {
  return x >= 0 && x < board_columns && y >= 0 && y < board_rows;
}

// 0 .. n - 1 from the game's one sequence: the rules' own draws.
int random_below(int n);

// A draw for something only shown: the backdrop's drift, a start-up pattern, a fame tune.
// It comes from the game's sequence too, so a recording counts these draws to play the game
// back; a game kept apart from them (a chosen seed, a playback) gives them a sequence of
// their own.
int random_below_for_show(int n);
struct ShowDraws {
  uint64_t from_game = 0;  // draws taken from the game's sequence, ever
  bool apart = false;
  uint32_t own_seed = 1;  // their sequence while apart
};
extern ShowDraws show_draws;

// The generator's register after that many more draws, at once (a recording may skip millions).
uint32_t sequence_after(uint32_t seed, uint64_t draws);

// The rules are about to draw for a new board or a Teleport's landing. A recording notes the
// draws for show since the last time; a playback moves the sequence on by as many.
using DrawWatch = void (*)();
void set_draw_watch(DrawWatch watch);
DrawWatch current_draw_watch();
void draws_begin();
bool grindle_adjacent();
// Draws column then row until the square is Empty; stores every candidate in x, y.
void random_empty_square(int& x, int& y);
