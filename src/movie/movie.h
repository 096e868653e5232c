// What other subsystems may call in movie playback.
#pragma once

namespace kv {

struct Engine;

// The movie-playing flag: a movie plays, or a command plug-in runs with the window left to it.
bool movie_playing(const Engine& e);
// Set while a command plug-in (`exec_dll`) runs: the paint handler then leaves the window alone.
void movie_set_plugin_running(Engine& e, bool running);
// True while the paint handler must leave the window alone: a blocking movie plays, or a command
// plug-in runs without an asynchronous movie.
bool movie_holds_window(const Engine& e);

// Advances the playing movie to the engine clock: shows the pictures that are due, drops those that
// are more than a frame late and hands due sound to the mixer. The pumps and the 30 ms timer call it,
// so an asynchronous movie plays on while the script runs; cheap when nothing is due.
void movie_tick(Engine& e);
// An asynchronous movie covers its rectangle like a window above the game: after the game screen was
// copied to the window, the movie's current picture is shown over it again.
void movie_cover(Engine& e);

// The full-screen switch pauses the movie and resumes it afterwards, so no frame is lost to it.
void movie_pause(Engine& e);
void movie_resume(Engine& e);

// Stops any movie and releases it (`movie stop`, the exit sequence).
void movie_stop(Engine& e);

}  // namespace kv
