// The record file's rename that never replaces what is at `to`: 0, or the errno it failed with.
#pragma once

int record_move_no_replace(const char* from, const char* to);
