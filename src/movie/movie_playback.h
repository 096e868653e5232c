// Movie playback operations behind the movie commands: finding the file, opening it, playing it to the
// end in a blocking loop or starting it in the background.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "movie/movie_player.h"

namespace kv {

struct Engine;

// Finds a movie by its script name: a loose file, a stored entry of the game's archives (read in place,
// not extracted), or a file produced from the archives (deleted after the movie). Nothing when no
// file has that name.
std::optional<MovieBytes> find_movie_bytes(Engine& e, std::string_view name, std::string* temp_file);

enum class MovieOpen { Opened, Missing, Failed };

// Opens a movie for the rectangle. A missing file is the load error "ファイル%sを開けません。" unless
// `noloaderror` is on (then Missing); a file that is no playable movie gives Failed and the reason.
MovieOpen open_movie(Engine& e, std::string_view name, MovieRect rect, std::shared_ptr<MoviePlayer>* out,
                     std::string* error);

// Plays the movie until it ends or, with `click`, until a left click; the window stays responsive. The
// left-click flag is cleared first, so a click made before the movie does not skip it.
void play_movie_blocking(Engine& e, std::shared_ptr<MoviePlayer> player, bool click);
// Starts the movie in the background: the script runs on while the pumps and the timer advance it.
void start_movie_async(Engine& e, std::shared_ptr<MoviePlayer> player);

// The whole screen as a movie rectangle.
MovieRect whole_screen(const Engine& e);

}  // namespace kv
