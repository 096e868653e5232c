// The movie commands: `avi`, `mpegplay`, `mpegplay2` and `movie` (with its stop form).
#include <algorithm>

#include "engine/engine.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "movie/movie.h"
#include "movie/movie_playback.h"

namespace kv {
namespace {

// A `movie` option word: a bare word, or a string naming it; compared without regard to case.
std::string read_option_word(Engine& e) {
  char c = skip_blanks(e);
  std::string w = (c == '"' || c == '`' || c == '$') ? read_string_term(e) : read_token(e);
  std::transform(w.begin(), w.end(), w.begin(), [](char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch + 32) : ch; });
  return w;
}

// `mpegplay` and `mpegplay2`: true when the movie could be set up and played.
bool mpegplay(Engine& e, const std::string& file, bool click) {
  std::shared_ptr<MoviePlayer> player;
  std::string error;
  if (open_movie(e, file, whole_screen(e), &player, &error) != MovieOpen::Opened) return false;
  play_movie_blocking(e, std::move(player), click);
  input_take_left_click(e.app.input);  // the click that ended the movie is not the script's
  return true;
}

void movie_stop_form(Engine& e) {
  std::string word = read_option_word(e);
  if (!e.movie.player) return;
  if (word != "stop") script_error(e, "エラー", "movie命令への指定が間違っています。");
  movie_stop(e);
}

}  // namespace

void cmd_avi(Engine& e) {
  std::string file = read_string(e);
  read_comma(e);
  bool click = read_number(e) != 0;
  std::shared_ptr<MoviePlayer> player;
  std::string error;
  switch (open_movie(e, file, whole_screen(e), &player, &error)) {
    case MovieOpen::Missing: return;
    case MovieOpen::Failed: script_error(e, "AVI Error 1", error);
    case MovieOpen::Opened: break;
  }
  play_movie_blocking(e, std::move(player), click);
}

void cmd_mpegplay(Engine& e) {
  std::string file = read_string(e);
  read_comma(e);
  bool click = read_number(e) != 0;
  mpegplay(e, file, click);
}

void cmd_mpegplay2(Engine& e) {
  int32_t var = read_num_target(e, "構文エラー", "mpegplay2の第一引数は数字変数です。");
  read_comma(e);
  std::string file = read_string(e);
  read_comma(e);
  bool click = read_number(e) != 0;
  // A movie that is missing (under `noloaderror`) reports 0 like one that cannot be set up, so the
  // script never reads a result left over from an earlier movie.
  store_num(e, var, mpegplay(e, file, click) ? 1 : 0);
}

void cmd_movie(Engine& e) {
  char c = skip_blanks(e);
  if (c == 's' || c == 'S') return movie_stop_form(e);
  std::string file = read_string(e);
  bool click = false, loop = false, async = false;
  MovieRect rect = whole_screen(e);
  while (read_optional_comma(e)) {
    std::string word = read_option_word(e);
    if (word == "position" || word == "pos") {
      read_comma(e);
      rect.x = read_number(e);
      read_comma(e);
      rect.y = read_number(e);
      read_comma(e);
      rect.w = read_number(e);
      read_comma(e);
      rect.h = read_number(e);
    } else if (word == "click") {
      click = true;
    } else if (word == "loop") {
      loop = true;
    } else if (word == "async") {
      async = true;
    } else {
      script_error(e, "エラー", "movie命令に与えるパラメータが間違っています。");
    }
  }
  std::shared_ptr<MoviePlayer> player;
  std::string error;
  if (open_movie(e, file, rect, &player, &error) != MovieOpen::Opened) return;
  player->loop = loop;
  if (async) {
    start_movie_async(e, std::move(player));
  } else {
    play_movie_blocking(e, std::move(player), click);
    input_take_left_click(e.app.input);
  }
}

}  // namespace kv
