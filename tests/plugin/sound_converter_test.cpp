// Sound plug-ins (`soundpressplgin "library|extension"`): a file of a format the player does not read
// itself is converted by the library's `expand` and the result is played.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "plugin/plugin_fixture.h"
#include "sound/sound_fixtures.h"

namespace kv::test {
namespace {

struct ConvertRun {
  SoundRun run;
  std::string log;
  bool leftover = false;  // a converted file was still in the temporary folder at the end
};

// Runs a game whose folder holds the probe plug-in and the files. The test keeps the library loaded
// past the run, so its log is read afterwards; the private folder is gone by then, so what it holds
// is looked at in the script's waits (the last look counts).
ConvertRun run_converting(const std::string& script, std::map<std::string, std::string> files) {
  files["probe.so"] = fixture_plugin("probe");
  ConvertRun out;
  RunOptions o;
  o.files = files;
  std::unique_ptr<ProbeLog> log;
  o.before_run = [&log, &out](Engine& e) {
    log = std::make_unique<ProbeLog>(e.app.program_dir + "probe.so");
    e.platform.set_poll_probe([&out, &e](uint32_t) {
      out.leftover = false;
      for (const char* f : {"Kalvtmp.wav", "Kalvtmp.mid"})
        if (std::filesystem::exists(e.app.temp_dir + f)) out.leftover = true;
    });
  };
  out.run = run_sound_game(script, o);
  out.log = log->text();
  return out;
}

std::string converted(const std::string& bytes) { return "CNV1" + bytes; }

TEST(SoundConverter, ConvertsForEachPlayerIntoItsOwnFormat) {
  const std::string tone = tone_file({0, 44100, 1, 2.0, 441.0, 0.5});
  struct Case {
    const char* command;
    const char* file;
    const char* log;
  };
  const Case cases[] = {
      {"dwave 1,\"se.cnv\"", "se.cnv", "expand:se.cnv:Kalvtmp.wav"},   // a wave channel
      {"wave \"se.cnv\"", "se.cnv", "expand:se.cnv:Kalvtmp.wav"},      // the single wave player
      {"play \"song.rcp\"", "song.rcp", "expand:song.rcp:Kalvtmp.mid"},  // the MIDI player
  };
  for (const Case& c : cases) {
    auto r = run_converting("*define\nsoundpressplgin \"probe.dll|cnv\"\nsoundpressplgin \"probe.dll|rcp\"\ngame\n"
                            "*start\n" + std::string(c.command) + "\nwait 1000\nend\n",
                            {{"se.cnv", converted(tone)}, {"song.rcp", converted(midi_file(800))}});
    ASSERT_TRUE(r.run.result.ok()) << describe(r.run.result);
    EXPECT_EQ(r.log, c.log) << c.command;
    const int t0 = r.run.heard.first_sound_ms();
    ASSERT_GE(t0, 0) << c.command << ": nothing was heard";
    EXPECT_GT(r.run.heard.rms(t0 + 50, t0 + 500), 0.005) << c.command;
    EXPECT_FALSE(r.leftover) << c.command << ": the converted file served its player and must be gone";
  }
}

TEST(SoundConverter, OnlyTheMatchingExtensionOfAPlayerThatCannotReadItIsConverted) {
  const std::string tone = tone_file({0, 44100, 1, 1.0, 441.0, 0.5});
  struct Case {
    std::string setup, command;
    std::string log;    // what the plug-in was asked
    bool heard;
  };
  const Case cases[] = {
      // A WAV file on a wave channel is read directly, even with a converter registered for wav.
      {"soundpressplgin \"probe.dll|wav\"\n", "dwave 1,\"plain.wav\"", "", true},
      // The name's extension counts in any case; the first matching entry is used.
      {"soundpressplgin \"probe.dll|cnv\"\nsoundpressplgin \"missing.dll|cnv\"\n", "dwave 2,\"SE.CNV\"",
       "expand:se.cnv:Kalvtmp.wav", true},
      // A library that cannot be loaded leaves the file to the built-in decoders (which cannot read
      // this one), even when a later entry could convert it.
      {"soundpressplgin \"missing.dll|cnv\"\nsoundpressplgin \"probe.dll|cnv\"\n", "dwave 2,\"se.cnv\"", "",
       false},
      // The plug-in converts nothing: the channel stays silent, without an error.
      {"soundpressplgin \"probe.dll|bad\"\n", "dwave 1,\"noise.bad\"", "expand:noise.bad:Kalvtmp.wav", false},
      // The music stream converts nothing.
      {"soundpressplgin \"probe.dll|cnv\"\n", "bgm \"se.cnv\"", "", false},
  };
  for (const Case& c : cases) {
    auto r = run_converting("*define\n" + c.setup + "game\n*start\n" + c.command + "\nwait 600\nend\n",
                            {{"plain.wav", tone}, {"se.cnv", converted(tone)},
                             {"noise.bad", "not a sound"}});
    ASSERT_TRUE(r.run.result.ok()) << c.command << ": " << describe(r.run.result);
    EXPECT_EQ(r.log, c.log) << c.command;
    EXPECT_EQ(r.run.heard.first_sound_ms() >= 0, c.heard) << c.command;
  }
}

TEST(SoundConverter, AMissingSourceIsTheLoadError) {
  auto r = run_converting("*define\nsoundpressplgin \"probe.dll|cnv\"\ngame\n*start\ndwave 1,\"gone.cnv\"\nend\n", {});
  ASSERT_TRUE(r.run.result.error);
  EXPECT_EQ(r.run.result.error->message, "ファイルgone.cnvを開けません。");
  EXPECT_EQ(r.log, "");
}

}  // namespace
}  // namespace kv::test
