// The game's data: the board, the one GameState record and the random generator.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

enum CellCode : int16_t {
  Empty = 0,
  Heap = 1,
  Grindle = 2,
  Player = 3,     // drawing only
  PlayerHit = 4,  // drawing only
  GrindleUp = 5,  // drawing only: a Grindle that just stepped up
  GrindleDown = 6,
  GrindleLeft = 7,
  GrindleRight = 8,
};

enum PlayMode : int16_t {
  Quit = 0,
  Normal = 1,
  LastStand = 2,
  SonicBlast = 3,
  GameOver = 4,
  OneToOne = 5,
  Repeat = 6,
};

constexpr int16_t board_columns = 26;
constexpr int16_t board_rows = 25;

// Column-major: square (x, y) is element 25 x + y.
struct Board {
  int16_t cells[board_columns * board_rows];
};

struct GameState {
  int16_t mode = Quit;
  int16_t level = 0;
  int16_t grindles_left = 0;
  int16_t sonic_count = 0;
  int16_t quiet = 0;
  int16_t first_teleport = 0;
  std::optional<std::string> hof_dir;  // CDTMP, or none
  int16_t hof_section = 0;
  int16_t icons_loaded = 0;
  int32_t score = 0;
  uint32_t seed = 1;
  int16_t player_x = 0, player_y = 0;
  int16_t prev_x = 0, prev_y = 0;
  int16_t last_key = 0;
};

extern Board board;
extern GameState game;

inline int16_t& cell_at(int16_t x, int16_t y) { return board.cells[x * board_rows + y]; }
inline bool on_board(int x, int y) {
  return x >= 0 && x < board_columns && y >= 0 && y < board_rows;
}

void seed_random(int16_t value);
uint16_t random_below(uint16_t n);
int16_t grindle_adjacent();
// Draws column then row until the square is Empty; stores every candidate in x, y.
void random_empty_square(int16_t& x, int16_t& y);
