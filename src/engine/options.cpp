/*
 * Turns the command-line arguments into Options and provides the usage text. parse_options walks
 * the arguments once, and an option with a value takes the next argument. It stops at the first
 * error. It then checks the options that need --autoplay and fills in the defaults that autoplay
 * implies.
 */
#include "engine/options.h"

#include <charconv>
#include <optional>

#include "script/codepage.h"

namespace kv {
namespace {

// True only when the whole string is a decimal number that fits in 32 bits. An empty string or an
// overflow fails. With "12x" the parse stops early and false is returned, though 12 has already
// been stored in *out.
bool parse_u32(const std::string& s, uint32_t* out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

const char* usage_text() {
  return "usage: kalvoret [options] [GAME_DIR]\n"
         "  --headless         run without a window, on a virtual clock\n"
         "  --input FILE       scripted input events (\"at T EVENT\" lines)\n"
         "  --autoclick MS     a left click every MS milliseconds\n"
         "  --exit-after MS    end the run at MS milliseconds (virtual time when headless)\n"
         "  --codepage N       script code page: 932 (Japanese, default), 936 (Chinese) or utf-8\n"
         "                     (65001); a script in 0.utf is always read as UTF-8\n"
         "  --save-dir DIR     folder for save and global files when the script names none\n"
         "  --audio-out FILE   write everything the mixer plays to a WAV file\n"
         "  --plugin-dir DIR   look here for plug-ins the game folder does not hold\n"
         "                     (default: $KALVORET_PLUGIN_DIR)\n"
         "author tools:\n"
         "  --check            check the script without running it; findings as FILE:LINE: message\n"
         "  --autoplay[=SEED]  play unattended: click through text, choose options and buttons at\n"
         "                     random (the same seed takes the same route); headless unless --window\n"
         "  --coverage FILE    with --autoplay: write how often each label was reached\n"
         "  --runs N           with --autoplay: play N routes in one go (seeds SEED … SEED+N-1),\n"
         "                     each aimed at the labels the earlier ones missed; prints the union\n"
         "  --window           with --autoplay: play in a window\n"
         "  --allow-shell      let headless and autoplay runs start programs and open documents\n"
         "                     (shell, winexec); without it they are only printed on stderr\n"
         "  --help, --version\n";
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions r;
  Options& o = r.options;
  bool window_asked = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, so the loop does not read it as an
    // option. At the end of the list it sets the error and returns false.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    // A missing value has already set its error. A bad number gets an error naming the option and
    // the text it was given.
    auto number = [&](uint32_t* out) {
      std::string v;
      if (!value(&v)) return;
      if (!parse_u32(v, out)) r.error = a + ": not a number: " + v;
    };
    if (a == "--headless") o.headless = true;
    else if (a == "--window") window_asked = true;
    else if (a == "--input") value(&o.input_file);
    else if (a == "--autoclick") number(&o.autoclick_ms);
    else if (a == "--exit-after") number(&o.exit_after_ms);
    else if (a == "--save-dir") value(&o.save_dir);
    else if (a == "--audio-out") value(&o.audio_out);
    else if (a == "--plugin-dir") value(&o.plugin_dir);
    else if (a == "--check") o.check = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a.rfind("--autoplay=", 0) == 0) {
      // With "--autoplay=7" the seed is read from after the 11 characters of "--autoplay=". Plain
      // "--autoplay" keeps the default seed 1.
      o.autoplay = true;
      if (!parse_u32(a.substr(11), &o.autoplay_seed)) r.error = "--autoplay: not a number: " + a.substr(11);
    } else if (a == "--coverage") value(&o.coverage_file);
    else if (a == "--runs") number(&o.autoplay_runs);
    else if (a == "--allow-shell") o.allow_shell = true;
    else if (a == "--codepage") {
      std::string name;
      value(&name);
      std::optional<int> cp = parse_codepage_name(name);
      // A missing value has already set its error, and this keeps it. Otherwise an unknown name
      // gets the code-page message.
      if (r.error.empty() && !cp) r.error = "--codepage: 932, 936 or utf-8";
      // An unknown name still leaves 932 in place, but the error set above ends parsing at the
      // check below.
      o.codepage = cp.value_or(932);
    } else if (a == "--help" || a == "-h") r.show_help = true;
    else if (a == "--version") r.show_version = true;
    else if (!a.empty() && a[0] == '-') r.error = "unknown option " + a;
    else if (o.game_dir.empty()) o.game_dir = a;
    else r.error = "more than one game folder given";
    // The first error ends parsing, so the message always names the earliest fault and later
    // arguments are never looked at.
    if (!r.error.empty()) return r;
  }
  // These checks run in order, and a later one overwrites an earlier message. For example, "--runs
  // 0" without --autoplay reports "--runs: at least 1".
  if (!o.coverage_file.empty() && !o.autoplay) r.error = "--coverage needs --autoplay";
  if (o.autoplay_runs != 1 && !o.autoplay) r.error = "--runs needs --autoplay";
  if (o.autoplay_runs == 0) r.error = "--runs: at least 1";
  // Autoplay runs headless unless a window was asked for, and clicks through text on its own.
  if (o.autoplay) {
    // --window only matters here. "--headless --autoplay --window" stays headless, because
    // headless was already set.
    if (!window_asked) o.headless = true;
    // Autoplay clicks every 50 ms unless --autoclick gave its own interval.
    if (o.autoclick_ms == 0) o.autoclick_ms = 50;
  }
  // Every headless run, including autoplay without --window, gives up single_instance.
  if (o.headless) o.single_instance = false;
  return r;
}

}  // namespace kv
