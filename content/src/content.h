#pragma once
// Everything the game's content registers at start-up: scenes, templates,
// pools, clips and layouts. Each area has its own registration function in
// its own file; registerContent calls them in order.

void registerContent();
