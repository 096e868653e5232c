// Rollback: the saved game at the top of each page read, kept in memory for the last pages, and
// stepping back (and forward again along the same route) by loading them as a load does. Nothing is
// written to a file; global variables and the read history stay as they are, as with a load.
#pragma once

namespace kv {

struct Engine;

// A wait of the game begins: the page it waits on is recorded unless it is the page already known.
// Reaching the next recorded page again keeps the pages after it (the same route); any other page
// forgets them (the player changed something).
void rollback_note_page(Engine& e);
// Loads the page before (direction -1) or after (+1) the current one. True when a game was loaded.
bool rollback_step(Engine& e, int direction);

}  // namespace kv
