// MIDI songs: empty and damaged files end silently instead of holding the engine, the synthesiser's
// level leaves headroom for loud standard songs, and the note scan that guards looping.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sound/midi_source.h"
#include "sound/sound_fixtures.h"

namespace kv::test {
namespace {

std::string be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string midi_of(const std::string& track, uint16_t format = 0) {
  std::string m = "MThd" + be32(6) + std::string{0, char(format), 0, 1, 0x01, char(0xE0)};
  return m + "MTrk" + be32(uint32_t(track.size())) + track;
}

const std::string kEndOfTrack("\x00\xFF\x2F\x00", 4);

// Five parts of a General MIDI song played loud: each channel its own instrument, a chord held on
// each, at velocity `vel` and channel volume `vol`, for about two seconds.
std::string loud_song(int vel, int vol) {
  std::string t;
  const int programs[5] = {0, 48, 32, 40, 73};  // piano, strings, bass, violin, flute
  const int notes[5] = {60, 64, 36, 67, 72};
  for (int ch = 0; ch < 5; ++ch) {
    t += std::string{0, char(0xB0 | ch), 7, char(vol)};
    t += std::string{0, char(0xC0 | ch), char(programs[ch])};
  }
  for (int ch = 0; ch < 5; ++ch)
    for (int k : {0, 4, 7}) t += std::string{0, char(0x90 | ch), char(notes[ch] + k), char(vel)};
  // Held for 960 ticks (two beats at 120 per minute = 1 s), then all released a beat later.
  t += std::string{char(0x87), 0x40, char(0x80), 60, 0x40};
  for (int ch = 0; ch < 5; ++ch)
    for (int k : {0, 4, 7}) t += std::string{0, char(0x80 | ch), char(notes[ch] + k), 0x40};
  return midi_of(t + std::string("\x83\x60\xFF\x2F\x00", 5));
}

TEST(SoundMidi, NoteScanFindsNotesAndRefusesEmptyOrDamagedSongs) {
  struct Case {
    const char* what;
    std::string bytes;
    bool notes;
  };
  const std::string note_on("\x00\x90\x3C\x64", 4);
  const Case cases[] = {
      {"one note", midi_file(500), true},
      {"end of track only", midi_of(kEndOfTrack), false},
      {"note-on with velocity 0 only", midi_of(std::string("\x00\x90\x3C\x00", 4) + kEndOfTrack), false},
      {"note after a tempo and a sysex", midi_of(std::string("\x00\xFF\x51\x03\x07\xA1\x20\x00\xF0\x02\x7E\xF7", 12) +
                                                 note_on + kEndOfTrack),
       true},
      {"running status", midi_of(std::string("\x00\x90\x3C\x00\x00\x3E\x50", 7) + kEndOfTrack), true},
      {"note after the end of track", midi_of(kEndOfTrack + note_on), false},
      {"track cut inside its first event", midi_of(std::string("\x00\x90\x3C", 3)), false},
      {"delta time of five bytes", midi_of(std::string("\x81\x81\x81\x81\x01", 5) + note_on), false},
      {"track length past the end", "MThd" + be32(6) + std::string("\0\0\0\1\1\xE0", 6) + "MTrk" + be32(999) + note_on,
       true},
      {"no header", "MTrk" + be32(4) + note_on, false},
      {"header length past the end", "MThd" + be32(1000) + std::string("\0\0\0\1\1\xE0", 6), false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sound::midi_has_notes(c.bytes), c.notes) << c.what;
}

TEST(SoundMidi, EmptyOrDamagedSongsEndSilentlyAndTheRunEnds) {
  struct Case {
    const char* what;
    std::string bytes;
    bool silent;  // a damaged song may sound up to its damage
  };
  const Case cases[] = {
      {"empty song", midi_of(kEndOfTrack), true},
      {"damaged song", midi_of(std::string("\x00\x90\x3C\x64\x83", 5)), false},
      {"not midi at all", "MThd garbage that is not a song", true},
  };
  for (const Case& c : cases) {
    for (const char* cmd : {"play", "playonce"}) {
      SCOPED_TRACE(std::string(c.what) + " " + cmd);
      RunOptions o;
      o.files["song.mid"] = c.bytes;
      o.exit_after_ms = 2000;
      SoundRun r = run_sound_script(std::string(cmd) + " \"song.mid\"\nwait 100\n", o);
      ASSERT_TRUE(r.result.ok()) << describe(r.result);
      if (c.silent) EXPECT_EQ(r.heard.first_sound_ms(), -1);
    }
  }
}

TEST(SoundMidi, AShortSongLoopsWithoutEndingAndAOnceSongEnds) {
  RunOptions o;
  o.files["song.mid"] = midi_file(200);
  SoundRun loop = run_sound_script("play \"song.mid\"\nwait 2000\n", o);
  ASSERT_TRUE(loop.result.ok()) << describe(loop.result);
  int t0 = loop.heard.first_sound_ms();
  ASSERT_GE(t0, 0);
  // The song is 200 ms of one note: it sounds again in every later half second.
  for (int t = t0 + 500; t < t0 + 1800; t += 500) EXPECT_GT(loop.heard.rms(t, t + 500), 0.001) << t - t0;
  SoundRun once = run_sound_script("playonce \"song.mid\"\nwait 2000\n", o);
  ASSERT_TRUE(once.result.ok()) << describe(once.result);
  EXPECT_LT(once.heard.last_sound_ms(), once.heard.first_sound_ms() + 1200);
}

TEST(SoundMidi, LoudStandardSongsDoNotClip) {
  for (int level : {100, 127}) {
    SCOPED_TRACE(level);
    RunOptions o;
    o.files["song.mid"] = loud_song(level == 100 ? 100 : 110, level);
    SoundRun r = run_sound_script("playonce \"song.mid\"\nwait 2500\n", o);
    ASSERT_TRUE(r.result.ok()) << describe(r.result);
    ASSERT_GT(r.heard.first_sound_ms(), -1);
    size_t full = 0;
    int peak = 0;
    for (int16_t s : r.heard.samples) {
      peak = std::max(peak, std::abs(int(s)));
      if (s >= 32767 || s <= -32768) ++full;
    }
    EXPECT_EQ(full, 0u);
    EXPECT_LT(peak, 32767 * 0.9);
    EXPECT_GT(peak, 32767 / 20);  // still well heard
  }
}

}  // namespace
}  // namespace kv::test
