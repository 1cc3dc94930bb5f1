#pragma once
// A screen's layout comes with the scene; a piece it lacks makes the screen
// skip the steps that use it. reportMissingLayout names every missing piece
// in one log line when the screen starts, so a broken layout is seen once
// rather than at every use.

#include <initializer_list>
#include <utility>

class QuibMenu;

// Each entry: the piece's name and whether it is there.
void reportMissingLayout(const QuibMenu& screen, std::initializer_list<std::pair<const char*, bool>> pieces);
