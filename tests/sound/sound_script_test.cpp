// Scripts that play sound, checked through what the mixer wrote with --audio-out and through the
// mixer's own state.
#include <gtest/gtest.h>
#include <sndfile.h>

#include "archive/archive_writer.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "sound/sound_fixtures.h"

namespace kv::test {
namespace {

// RMS of an unattenuated tone at amplitude 0.5, about 0.354; expectations scale it by gain.
const double kTone = sine_rms(0.5);

std::string tone(double seconds, double amplitude = 0.5, int rate = 44100, int format = 0) {
  Tone t;
  t.seconds = seconds;
  t.amplitude = amplitude;
  t.rate = rate;
  t.format = format;
  return tone_file(t);
}

std::string ogg_tone(double seconds, double amplitude = 0.5, int rate = 22050) {
  return tone(seconds, amplitude, rate, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

// Turns a 0 to 100 volume into the mixer's attenuation (100 minus the volume) and its gain, so 100
// means no attenuation.
double gain(int volume) { return sound::attenuation_gain(100 - volume); }

// Channel 0 takes the voice volume and any other channel the effect volume, as the last case
// shows: sevol 10 is ignored there and voicevol 60 is heard.
TEST(SoundScript, WaveChannelPlaysAtItsKindVolumeUntilStopped) {
  struct Case {
    const char* setup;
    int channel;
    int volume;
  };
  for (const Case& c : {Case{"", 1, 100}, Case{"sevol 50\n", 1, 50}, Case{"sevol 20\n", 49, 20},
                        Case{"voicevol 60\nsevol 10\n", 0, 60}}) {
    RunOptions o;
    o.files["se.wav"] = tone(2.0);
    std::string ch = std::to_string(c.channel);
    SoundRun r = run_sound_script(std::string(c.setup) + "dwave " + ch + ",\"se.wav\"\nwait 1000\ndwavestop " + ch +
                                      "\nwait 500\n",
                                  o);
    ASSERT_TRUE(r.result.ok()) << describe(r.result);
    int t0 = r.heard.first_sound_ms();
    ASSERT_GE(t0, 500) << c.setup;
    // The window starts and ends 100 ms inside the second of play, away from the start and stop
    // ramps.
    EXPECT_NEAR(r.heard.rms(t0 + 100, t0 + 900), kTone * gain(c.volume), kTone * gain(c.volume) * 0.03) << c.setup;
    // dwavestop comes after wait 1000, so the sound must end within 10 ms of t0 + 1000.
    EXPECT_NEAR(r.heard.last_sound_ms(), t0 + 1000, 10) << c.setup;
    EXPECT_EQ(r.heard.rms(t0 + 1050, t0 + 1450), 0.0) << c.setup;
  }
}

TEST(SoundScript, ChvolChangesOnlyItsChannelUntilTheNextStart) {
  RunOptions o;
  o.files["se.wav"] = tone(2.0, 0.25);
  // -1 marks a channel the probe never saw; each poll overwrites all three, so the values kept are
  // those of the final wait.
  int32_t att[3] = {-1, -1, -1};
  // The attenuations as the last poll saw them: during the final wait, before the end stops the sound.
  o.before_run = [&att](Engine& e) {
    e.platform.set_poll_probe([&att, &e](uint32_t) {
      for (int ch = 0; ch < 3; ++ch) att[ch] = e.sound.mixer->channel_attenuation(ch + 1);
    });
  };
  SoundRun r = run_sound_script(
      "sevol 90\ndwaveloop 1,\"se.wav\"\ndwaveloop 2,\"se.wav\"\nchvol 2,50\nwait 500\n"
      "dwaveloop 3,\"se.wav\"\nchvol 3,30\ndwaveloop 3,\"se.wav\"\nwait 10\n",
      o);
  ASSERT_TRUE(r.result.ok()) << describe(r.result);
  int t0 = r.heard.first_sound_ms();
  // Both loops start together, so their waves add in phase.
  double expected = sine_rms(0.25) * (gain(90) + gain(50));
  EXPECT_NEAR(r.heard.rms(t0 + 50, t0 + 450), expected, expected * 0.03);
  EXPECT_EQ(att[0], 10);
  EXPECT_EQ(att[1], 50);
  // chvol 3,30 is undone by the second dwaveloop on channel 3, which returns it to sevol 90,
  // attenuation 10.
  EXPECT_EQ(att[2], 10);  // the next start put the effect volume back
}

TEST(SoundScript, ChvolMinusOneStopsTheChannel) {
  RunOptions o;
  o.files["se.wav"] = tone(2.0);
  SoundRun r = run_sound_script("dwaveloop 3,\"se.wav\"\nwait 300\nchvol 3,-1\nwait 300\n", o);
  ASSERT_TRUE(r.result.ok()) << describe(r.result);
  int t0 = r.heard.first_sound_ms();
  // chvol -1 comes 300 ms after the loop starts, so the sound must end within 10 ms of that.
  EXPECT_NEAR(r.heard.last_sound_ms(), t0 + 300, 10);
}

TEST(SoundScript, TwoPartMusicPlaysTheIntroOnceThenLoopsTheSecondPart) {
  RunOptions o;
  o.files["intro.wav"] = tone(0.3, 0.6);
  o.files["loop.wav"] = tone(0.2, 0.2);
  SoundRun r = run_sound_script("loopbgm \"intro.wav\",\"loop.wav\"\nwait 1500\n", o);
  ASSERT_TRUE(r.result.ok()) << describe(r.result);
  int t0 = r.heard.first_sound_ms();
  EXPECT_NEAR(r.heard.rms(t0 + 10, t0 + 290), sine_rms(0.6), 0.01);
  // Every later stretch is the quiet loop part, without a gap where it repeats.
  for (int t = t0 + 310; t < t0 + 1450; t += 50) EXPECT_NEAR(r.heard.rms(t, t + 50), sine_rms(0.2), 0.01) << t - t0;
}

TEST(SoundScript, MusicFadesOutToSilenceOverTheFadeTime) {
  RunOptions o;
  o.files["music.ogg"] = ogg_tone(4.0);
  // mp3fadeout is set before bgm, so bgmstop at t0 + 500 starts a 1000 ms fade rather than
  // cutting.
  SoundRun r = run_sound_script("mp3fadeout 1000\nbgm \"music.ogg\"\nwait 500\nbgmstop\nwait 300\n", o);
  ASSERT_TRUE(r.result.ok()) << describe(r.result);
  int t0 = r.heard.first_sound_ms();
  ASSERT_GE(t0, 500);
  EXPECT_NEAR(r.heard.rms(t0 + 100, t0 + 400), kTone, kTone * 0.05);
  double before = r.heard.rms(t0 + 400, t0 + 500);
  // Each 100 ms window over the fade must be quieter than the one before, starting from the last
  // window of steady play.
  for (int t = t0 + 500; t < t0 + 1500; t += 100) {
    double now = r.heard.rms(t, t + 100);
    EXPECT_LT(now, before) << t - t0;
    before = now;
  }
  // The last step is a quarter decibel above silence; then the stream stops.
  EXPECT_LT(r.heard.rms(t0 + 1400, t0 + 1490), kTone * 0.1);
  // The fade ends about 1000 ms after bgmstop, so the last sound falls near t0 + 1500.
  EXPECT_NEAR(r.heard.last_sound_ms(), t0 + 1500, 20);
  EXPECT_EQ(r.heard.rms(t0 + 1520, t0 + 1800), 0.0);
}

TEST(SoundScript, AutoModeClickWaitEndsOnlyWhenTheVoiceHasFinished) {
  struct Case {
    const char* voice;
    int min_ms, max_ms;
  };
  // The timer is reset before the text and read after it. With no voice the wait must end within
  // 300 ms; with the one-second voice on channel 0, between 1000 and 1100 ms.
  for (const Case& c : {Case{"", 0, 300}, Case{"dwave 0,\"v.wav\"\n", 1000, 1100}}) {
    RunOptions o;
    o.files["v.wav"] = tone(1.0);
    // A scripted menu input at 500 ms.
    o.input = "at 500 menu 40019\n";
    RunResult r = run_script(game_body(std::string("automode_time 100\n") + c.voice + "resettimer\n\x82\xa0\x82\xa0@\ngettimer %1\n"), o);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_GE(r.num(1), c.min_ms) << c.voice;
    EXPECT_LE(r.num(1), c.max_ms) << c.voice;
  }
}

TEST(SoundScript, DuckingLowersMusicUnderAVoiceAndRestoresIt) {
  RunOptions o;
  o.files["music.wav"] = tone(4.0);
  o.files["v.wav"] = tone(1.0, 0.0);  // a silent voice: what is heard is the music alone
  SoundRun r = run_sound_script(
      "bgmvol 80\nbgmdownmode 1\nbgm \"music.wav\"\ndwave 0,\"v.wav\"\nwait 600\ngetbgmvol %0\n"
      "wait 1000\ngetbgmvol %1\n",
      o);
  ASSERT_TRUE(r.result.ok()) << describe(r.result);
  // At 600 ms the voice is still playing and the music reads half of 80; after it ends, getbgmvol
  // reads 80 again.
  EXPECT_EQ(r.result.num(0), 40);
  EXPECT_EQ(r.result.num(1), 80);
  int t0 = r.heard.first_sound_ms();
  EXPECT_NEAR(r.heard.rms(t0 + 500, t0 + 600), kTone * gain(40), kTone * gain(40) * 0.05);
  EXPECT_NEAR(r.heard.rms(t0 + 1500, t0 + 1600), kTone * gain(80), kTone * gain(80) * 0.05);
}

TEST(SoundScript, MidiRendersThroughTheSoundFont) {
  RunOptions o;
  o.files["song.mid"] = midi_file(800);
  // The note lasts 800 ms, and the first half second after sound starts must be audibly above
  // silence.
  SoundRun r = run_sound_script("play \"song.mid\"\nwait 1000\n", o);
  ASSERT_TRUE(r.result.ok()) << describe(r.result);
  int t0 = r.heard.first_sound_ms();
  ASSERT_GE(t0, 500);
  EXPECT_GT(r.heard.rms(t0, t0 + 500), 0.005);
}

TEST(SoundScript, CdTrackPlaysFromTheCdFolder) {
  struct Case {
    const char* name;
    double gain;
  };
  // Each case expects the tone from cd/track02.ogg. The cd volume is linear on a 0 to 65535 scale,
  // unlike the attenuation gain used for the other volumes: 32767 is about half.
  for (const Case& c : {Case{"play \"*2\"\n", 1.0}, Case{"play \"*9\"\n", 1.0},
                        Case{"setcdvol 32767\nplay \"*2\"\n", 32767.0 / 65535.0}}) {
    RunOptions o;
    o.files["cd/track02.ogg"] = ogg_tone(2.0, 0.5, 44100);
    SoundRun r = run_sound_script(std::string(c.name) + "wait 500\ngetcdvol %0\n", o);
    ASSERT_TRUE(r.result.ok()) << describe(r.result);
    int t0 = r.heard.first_sound_ms();
    ASSERT_GE(t0, 500) << c.name;
    EXPECT_NEAR(r.heard.rms(t0 + 50, t0 + 450), kTone * c.gain, kTone * c.gain * 0.05) << c.name;
  }
}

TEST(SoundScript, SoundsAreReadFromTheArchives) {
  // A stored entry is read in place inside the archive; a packed one through a produced copy.
  for (const char* name : {"se\\stored.wav", "SE/Packed.WAV"}) {
    RunOptions o;
    std::string wav = tone(1.0);
    // The entries differ only in their second field, 0 and 2. The second lookup, "SE/Packed.WAV",
    // differs from its entry in case and separator, so a match needs both ignored.
    o.files["arc.kva"] = *build_archive({{"se\\stored.wav", 0, wav}, {"se\\packed.wav", 2, wav}});
    SoundRun r = run_sound_game("*define\nkva\ngame\n*start\ndwave 1,\"" + std::string(name) + "\"\nwait 600\nend\n", o);
    ASSERT_TRUE(r.result.ok()) << describe(r.result);
    int t0 = r.heard.first_sound_ms();
    ASSERT_GE(t0, 500) << name;
    EXPECT_NEAR(r.heard.rms(t0 + 50, t0 + 450), kTone, kTone * 0.03) << name;
  }
}

TEST(SoundScript, ErrorsAndMissingFiles) {
  struct Case {
    const char* script;
    const char* box;  // "" when the run ends normally
  };
  // Never read; each case spells out its expected message.
  const std::string load = "[ロードエラー] ファイルnone.wavを開けません。";
  for (const Case& c : {
           // A case's box is compared as "[title] message". noloaderror and nodv let a missing
           // dwave file pass, though nodv does not cover dwaveload. An undecodable file and
           // out-of-range channels end the run normally.
           Case{"dwave 1,\"none.wav\"\n", "[ロードエラー] ファイルnone.wavを開けません。"},
           Case{"noloaderror\ndwave 1,\"none.wav\"\n", ""},
           Case{"nodv\ndwave 1,\"none.wav\"\n", ""},
           Case{"nodv\ndwaveload 1,\"none.wav\"\n", "[ロードエラー] ファイルnone.wavを開けません。"},
           Case{"bgm \"none.ogg\"\n", "[ロードエラー] ファイルnone.oggを開けません。"},
           Case{"play \"none.mid\"\n", "[ロードエラー] ファイルnone.midを開けません。"},
           Case{"wave \"none.wav\"\n", "[ロードエラー] ファイルnone.wavを開けません。"},
           Case{"loopbgm \"none.wav\",\"x.wav\"\n", "[ロードエラー] ファイルnone.wavを開けません。"},
           Case{"dwave 1,\"bad.wav\"\nbgm \"bad.wav\"\nwave \"bad.wav\"\n", ""},
           Case{"dwave 60,\"se.wav\"\ndwavestop 99\nchvol -4,50\n", ""},
           Case{"voicevol 101\n", "[エラー] ボリュームは０～１００です。"},
           Case{"bgmvol -1\n", "[エラー] ボリュームは０～１００です。"},
           Case{"getvoicevol $0\n", "[構文エラー] getvoicevolの第一引数は数字変数です。"},
           Case{"getmp3vol $0\n", "[構文エラー] getbgmvolの第一引数は数字変数です。"},
           Case{"getcdvol $0\n", "[構文エラー] getcdvolの第一引数は数字変数です。"},
           Case{"for %1 = 1 to 51\nsoundpressplgin \"a.dll|rcp\"\nnext\n",
                "[エラー] Sound press plug-in設定が多すぎます。"},
           Case{"swf\nvoltest\ndsound\nsoundpressplgin \"Conv.DLL|RCP\"\n", ""},
       }) {
    RunOptions o;
    // A RIFF header over garbage: the file exists but cannot be decoded.
    o.files["bad.wav"] = "RIFF\x10\x00\x00\x00WAVEfmt garbage";
    o.files["se.wav"] = tone(0.1);
    RunResult r = run_script(game_body(c.script), o);
    // An empty box means the run must finish without an error.
    if (*c.box == 0) {
      EXPECT_TRUE(r.ok()) << c.script << describe(r);
    } else {
      ASSERT_TRUE(r.error) << c.script;
      EXPECT_EQ("[" + r.error->title + "] " + r.error->message, c.box) << c.script;
    }
  }
}

TEST(SoundScript, VolumeGettersAndDefaults) {
  RunResult r = run_script(game_body(
      "getvoicevol %0\ngetsevol %1\ngetbgmvol %2\nvoicevol 70\nsevol 60\nmp3vol 100\nmp3vol 30\n"
      "getvoicevol %3\ngetsevol %4\ngetmp3vol %5\ngetcdvol %6\n"));
  // All volumes start at 100 and the cd volume at 65535; mp3vol given twice keeps the last value.
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(0), 100);
  EXPECT_EQ(r.num(1), 100);
  EXPECT_EQ(r.num(2), 100);
  EXPECT_EQ(r.num(3), 70);
  EXPECT_EQ(r.num(4), 60);
  EXPECT_EQ(r.num(5), 30);
  EXPECT_EQ(r.num(6), 65535);
  // sound_volumes must agree with what the get commands returned.
  SoundVolumes v = sound_volumes(*r.engine);
  EXPECT_EQ(v.voice, 70);
  EXPECT_EQ(v.effect, 60);
  EXPECT_EQ(v.music, 30);
}

TEST(SoundScript, VoiceTokens) {
  RunOptions o;
  o.files["voice/001.wav"] = tone(2.0);
  o.files["voice/002.mp3"] = tone(2.0);  // any format the decoder reads
  // dv: the voice channel; v: the single wave player, stopped by a click; mv: the music stream.
  RunResult r = run_script(game_body("dv001\nwait 100\n"), o);
  ASSERT_TRUE(r.ok()) << describe(r);
  ASSERT_FALSE(r.engine->sound.recent_starts.empty());
  // A dv token starts channel 0 with a backslash path under the voice folder.
  EXPECT_EQ(r.engine->sound.recent_starts.back(), (std::pair<int32_t, std::string>{0, "voice\\001.wav"}));

  o.input = "at 800 click\n";
  RunResult v = run_script(game_body("V001\nwait 100\n%0 = 0\nwait 500\n"), o);
  ASSERT_TRUE(v.ok()) << describe(v);

  // A WAV stored under an .mp3 name still plays. mv switches the mixer to mp3-voice mode and
  // leaves the music at 100, though voicevol is 40.
  RunResult mv = run_script(game_body("voicevol 40\nmv002\ngetbgmvol %0\n"), o);
  ASSERT_TRUE(mv.ok()) << describe(mv);
  EXPECT_EQ(mv.num(0), 100);  // mp3-voice mode keeps the music volume
  EXPECT_TRUE(mv.engine->sound.mixer->mp3_voice_mode());

  // An unknown token prefix makes the run fail.
  RunResult bad = run_script(game_body("xv001\n"), o);
  EXPECT_FALSE(bad.ok());
}

TEST(SoundScript, SaveFieldsFollowTheMusicCommands) {
  RunOptions o;
  o.files["m.ogg"] = ogg_tone(1.0);
  o.files["i.wav"] = tone(0.2);
  struct Case {
    const char* script;
    const char* stream;
    int loop;
  };
  // Each case gives the stream file and loop flag a save would hold: bgm saves a looping stream,
  // mp3 saves nothing, mp3save saves without looping, and bgm "" clears it. cd_track comes from
  // play "*3".
  for (const Case& c : {Case{"bgm \"m.ogg\"\n", "m.ogg", 1}, Case{"mp3 \"m.ogg\"\n", "", 0},
                        Case{"mp3save \"m.ogg\"\n", "m.ogg", 0}, Case{"bgm \"m.ogg\"\nbgm \"\"\n", "", 0}}) {
    RunOptions x = o;
    SoundSaveFields f;
    x.before_run = [&f](Engine& e) {
      // The fields as a save made in the last wait before the end would hold them.
      e.platform.set_poll_probe([&f, &e](uint32_t) { f = sound_save_fields(e); });
    };
    RunResult r = run_script(game_body(std::string(c.script) + "play \"*3\"\nwait 10\n"), x);
    ASSERT_TRUE(r.ok()) << describe(r);
    EXPECT_EQ(f.stream_file, c.stream) << c.script;
    EXPECT_EQ(f.stream_loop, c.loop) << c.script;
    EXPECT_EQ(f.cd_track, 3);
  }
  // Two-part music is saved, and sets the music-save flag for the stream too.
  SoundSaveFields f;
  RunOptions x = o;
  x.before_run = [&f](Engine& e) {
    e.platform.set_poll_probe([&f, &e](uint32_t) { f = sound_save_fields(e); });
  };
  // loopbgm after mp3 saves the intro and also marks the earlier mp3 stream for saving, music_save
  // 1.
  RunResult r = run_script(game_body("mp3 \"m.ogg\"\nloopbgm \"i.wav\",\"i.wav\"\nwait 10\n"), x);
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(f.intro_file, "i.wav");
  EXPECT_EQ(f.stream_file, "m.ogg");
  EXPECT_EQ(f.music_save, 1);
  {
  }
}

}  // namespace
}  // namespace kv::test
