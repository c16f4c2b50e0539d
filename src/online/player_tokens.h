// The tokens the board's servers gave for the names this player typed, kept in a small file
// beside the hall of fame: one line "SERVER<tab>NAME<tab>TOKEN" each. The file is this
// account's alone (0600), never a link, and only ever grows by whole lines.
#pragma once
#include <optional>
#include <string>

constexpr const char* token_file_name = "skran.tokens";

// <hof folder>/skran.tokens, or skran.tokens in the current folder.
std::string online_token_file_path(const std::optional<std::string>& hof_dir);

// Whether two names are one player's to the server: the same but for ASCII case.
bool online_same_name(const std::string& a, const std::string& b);

// The token kept for the name on that server (names compared as the server does, without
// regard to ASCII case): empty when none is. False, with the reason, when the file is there
// but cannot be read.
bool online_find_token(const std::string& path, const std::string& server, const std::string& name,
                       std::string& token, std::string& problem);
// Adds the line, or leaves the file as it is when another copy of the program added it.
bool online_keep_token(const std::string& path, const std::string& server, const std::string& name,
                       const std::string& token, std::string& problem);
