#include "movie/movie_playback.h"

#include <cstdio>

#include "app/autoplay.h"
#include "engine/engine.h"
#include "engine/modal_input.h"
#include "app/pump.h"
#include "archive/archive_index.h"
#include "archive/file_resolver.h"
#include "archive/produce_file.h"
#include "graphics/screen.h"
#include "script/error_report.h"
#include "movie/movie.h"
#include "sound/sound.h"

namespace kv {
namespace {

std::optional<MovieBytes> open_whole_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  MovieBytes b;
  b.file = f;
  if (std::fseek(f, 0, SEEK_END) == 0) b.size = std::ftell(f);
  if (b.size < 0) b.size = 0;
  return b;
}

// Ends the movie of a blocking loop however the loop is left (end, click, script error, exit).
struct BlockingMovieEnd {
  Engine& e;
  ~BlockingMovieEnd() {
    MoviePlayer* p = e.movie.player.get();
    // A movie cut short loses the sound still queued; one that ended has been heard out.
    if (p && !p->finished()) sound_movie_voice_stop(e);
    e.movie.player.reset();
    e.movie.playing = false;
    e.movie.blocking = false;
    // The movie's area shows the game screen again.
    present_display(e);
  }
};

}  // namespace

std::optional<MovieBytes> find_movie_bytes(Engine& e, std::string_view name, std::string* temp_file) {
  if (auto path = resolve_game_file(e, name)) return open_whole_file(*path);
  if (auto entry = archive_lookup(e, name); entry && entry->type == 0) {
    // A stored entry is read where it lies in the archive, seeking as the demuxer asks.
    if (std::FILE* f = open_entry_data(e, *entry)) {
      MovieBytes b;
      b.file = f;
      b.start = std::ftell(f);
      b.size = entry->original_size;
      return b;
    }
  }
  if (auto path = produce_file(e, name)) {
    *temp_file = *path;
    auto b = open_whole_file(*path);
    if (!b) std::remove(path->c_str());
    return b;
  }
  return std::nullopt;
}

MovieOpen open_movie(Engine& e, std::string_view name, MovieRect rect, std::shared_ptr<MoviePlayer>* out,
                     std::string* error) {
  std::string temp;
  auto bytes = find_movie_bytes(e, name, &temp);
  if (!bytes) {
    if (e.script.modes.noloaderror) return MovieOpen::Missing;
    script_error(e, "ロードエラー", "ファイル" + script_text(e, name) + "を開けません。");
  }
  auto decoder = MovieDecoder::open(std::move(*bytes), error);
  if (!decoder) {
    if (!temp.empty()) std::remove(temp.c_str());
    return MovieOpen::Failed;
  }
  auto player = std::make_shared<MoviePlayer>(std::move(decoder), rect, e.app.screen_w, e.app.screen_h);
  player->temp_file = temp;
  *out = std::move(player);
  return MovieOpen::Opened;
}

MovieRect whole_screen(const Engine& e) { return {0, 0, e.app.screen_w, e.app.screen_h}; }

void play_movie_blocking(Engine& e, std::shared_ptr<MoviePlayer> player, bool click) {
  movie_stop(e);  // one movie at a time: a background movie gives way
  e.movie.player = std::move(player);
  e.movie.playing = true;
  e.movie.blocking = true;
  e.movie.async = false;
  BlockingMovieEnd end{e};
  ModalSetup setup;
  setup.start = ModalStart::KeepQueue;
  ModalInput input(e, setup);
  e.movie.player->start(e.platform.now_ms());
  movie_tick(e);
  for (;;) {
    const ModalEventKind got = input.next().kind;
    movie_tick(e);
    if (click && got == ModalEventKind::Click) break;
    if (e.movie.player->finished()) break;
    if (autoplay_on(e)) break;  // an unattended run skips movies after their first frame
  }
}

void start_movie_async(Engine& e, std::shared_ptr<MoviePlayer> player) {
  movie_stop(e);
  e.movie.player = std::move(player);
  e.movie.playing = true;
  e.movie.async = true;
  e.movie.player->start(e.platform.now_ms());
  movie_tick(e);
}

bool movie_playing(const Engine& e) { return e.movie.playing || e.movie.plugin_running; }

void movie_set_plugin_running(Engine& e, bool running) { e.movie.plugin_running = running; }

bool movie_holds_window(const Engine& e) { return movie_playing(e) && !e.movie.async; }

void movie_tick(Engine& e) {
  MoviePlayer* p = e.movie.player.get();
  if (!p) return;
  // Hold a reference: presenting cannot end the movie, but keep the player alive across the call.
  std::shared_ptr<MoviePlayer> keep = e.movie.player;
  if (p->advance(e, e.platform.now_ms())) p->present(e);
}

void movie_cover(Engine& e) {
  if (e.movie.player && e.movie.async) e.movie.player->present(e);
}

void movie_pause(Engine& e) {
  if (!e.movie.player) return;
  e.movie.player->pause(e.platform.now_ms());
  sound_movie_voice_pause(e, true);
}

void movie_resume(Engine& e) {
  if (!e.movie.player) return;
  e.movie.player->resume(e.platform.now_ms());
  sound_movie_voice_pause(e, false);
}

void movie_stop(Engine& e) {
  if (!e.movie.player) return;
  sound_movie_voice_stop(e);
  e.movie.player.reset();
  e.movie.playing = false;
  e.movie.async = false;
  present_display(e);
}

}  // namespace kv
