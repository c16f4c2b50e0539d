// A player's token: a long random secret the client keeps; the server keeps its hash only.
#pragma once
#include <string>

// 32 random bytes from the system's generator, as 64 hex digits.
std::string token_new();
// SHA-256 of the token's text, as 64 hex digits.
std::string token_hash(const std::string& token);
// The hex text of bytes.
std::string token_hex(const unsigned char* bytes, size_t count);
