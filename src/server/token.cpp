/*
 * Tokens and hashes both leave through token_hex, in lowercase, so equal digests give equal
 * strings.
 */
#include "server/token.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace {
constexpr int token_bytes = 32;
}  // namespace

std::string token_hex(const unsigned char* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // The high half comes first: byte 0x3F becomes "3f".
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0xF];
  }
  return text;
}

std::string token_new() {
  unsigned char bytes[token_bytes];
  // On failure the buffer may hold no random data, so no token is made from it.
  if (RAND_bytes(bytes, token_bytes) != 1) throw std::runtime_error("no random bytes for a token");
  return token_hex(bytes, token_bytes);
}

std::string token_hash(const std::string& token) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
  return token_hex(digest, SHA256_DIGEST_LENGTH);
}
