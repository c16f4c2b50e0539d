// Two copies of the game may share one hall-of-fame file. Before a copy writes, it folds
// what the file holds now into its own table, so that neither loses the other's games.
#pragma once
#include "halloffame/hof_file.h"

// on_disk: the section as the file holds it now; base: what this copy read or wrote last;
// mine: this copy's table now. When the file still holds base (or was never initialised),
// mine goes in as it stands. Otherwise the result is the file's table with this copy's games
// since base added: the ten best entries of both tables (this copy's first among equal scores),
// games_played and average_score moved by this copy's games, and this copy's last_name.
HallOfFame hof_merge(const HallOfFame& on_disk, const HallOfFame& base, const HallOfFame& mine);
