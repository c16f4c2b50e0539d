// Plays games into the hall of fame as the game does: hof_games FOLDER SCORE... opens and
// reads the file, then for each score records a game at level 1 and saves, then closes.
#include <cstdlib>

#include "halloffame/hof_file.h"
#include "halloffame/ranking.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  hof_open(argv[1], "skran.hof");
  hof_read(0);
  for (int i = 2; i < argc; ++i) {
    hof_insert(1, std::atoi(argv[i]));
    hof_write(0);
  }
  hof_close();
  return 0;
}
