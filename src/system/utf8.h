// Text leaves the program as UTF-8 (a name on the board, a card's words in the page), whatever
// character set it was kept in.
#pragma once
#include <cstdint>
#include <string>

// Appends the code point's UTF-8 bytes to out.
void utf8_append(std::string& out, uint32_t code_point);
