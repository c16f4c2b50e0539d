#include "game/main_loop.h"

int main() { return skrandel_main(); }
