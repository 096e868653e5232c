#include "app/dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/engine.h"
#include "app/input_dialogs.h"
#include "sound/sound.h"
#include "text/display_text.h"

namespace kv {
namespace {

using platform::DialogEvent;
using platform::DialogKind;
using platform::DialogSlider;
using platform::DialogView;

constexpr const char* kVersionLine = "Kalvoret Version 2.82";
constexpr const char* kCreditLine = "Kalvoret for Linux: a script engine for visual novels";

// Width of the volume dialog while its music slider is disabled.
constexpr int32_t kNarrowVolumeDialog = 140;

DialogSlider speed_slider(const char* label, int32_t lo, int32_t hi, int32_t value) {
  DialogSlider s;
  s.label = label;
  // The fast end is the small delay, on the left.
  s.low_label = "速い";
  s.high_label = "遅い";
  s.min = std::min(lo, hi);
  s.max = std::max(lo, hi);
  s.value = value;
  return s;
}

// The speed dialogs' units in the game's language: Chinese for code page 936, else Japanese (the
// language of the dialogs' other texts).
struct SpeedUnits {
  const char* per_character;
  const char* per_page;
};
SpeedUnits speed_units(const Engine& e) {
  if (e.codepage.number == 936) return {"毫秒/字", "毫秒/页"};
  return {"ミリ秒/文字", "ミリ秒/ページ"};
}

// A settings dialog of one slider under its title.
DialogView one_slider_view(const char* title, const DialogSlider& slider) {
  DialogView view;
  view.kind = DialogKind::Sliders;
  view.title = title;
  view.sliders = {slider};
  return view;
}

}  // namespace

DialogEvent run_modal_dialog(Engine& e, DialogView& view, const std::function<bool(DialogEvent)>& handle) {
  for (;;) {
    DialogEvent ev = e.platform.dialog_step(view);
    if (ev != DialogEvent::None && handle(ev)) return ev;
    if (ev == DialogEvent::Abandon) return ev;  // nobody can answer: never wait for ever
    if (e.platform.exit_due()) request_exit(e, 0);
  }
}

DialogView volume_dialog_view(const Engine& e) {
  SoundVolumes v = sound_volumes(e);
  DialogView view;
  view.kind = DialogKind::Sliders;
  view.title = "ボリュームの設定";
  auto bar = [](const char* label, int32_t volume) {
    DialogSlider s;
    s.label = label;
    s.low_label = "最大";
    s.high_label = "最小";
    s.vertical = true;
    s.min = 0;
    s.max = 100;
    s.value = std::clamp(100 - volume, 0, 100);  // attenuation: 0 at the top is full volume
    return s;
  };
  view.sliders = {bar("ボイス", v.voice), bar("効果音", v.effect), bar("ＢＧＭ", v.music)};
  if (sound_bgm_slider_disabled(e)) {
    view.sliders[2].enabled = false;
    view.width = kNarrowVolumeDialog;
  }
  return view;
}

void apply_volume_dialog(Engine& e, const DialogView& view) {
  if (view.sliders.size() < 3) return;
  SoundVolumes v;
  v.voice = 100 - std::clamp(view.sliders[0].value, 0, 100);
  v.effect = 100 - std::clamp(view.sliders[1].value, 0, 100);
  v.music = 100 - std::clamp(view.sliders[2].value, 0, 100);
  sound_set_volumes(e, v);
}

void run_volume_dialog(Engine& e) {
  DialogView view = volume_dialog_view(e);
  // No buttons: every move stores the bars, and closing (any way) stores them once more.
  run_modal_dialog(e, view, [&](DialogEvent ev) {
    apply_volume_dialog(e, view);
    return ev != DialogEvent::Changed;
  });
}

DialogView text_speed_dialog_view(Engine& e) {
  TextState& t = e.text;
  int32_t lo = t.speed_slider_min, hi = t.speed_slider_max;
  if (lo == 0 && hi == 0) hi = 100;  // the range until `settextspeed` sets one
  int32_t current = effective_text_speed(e);
  DialogSlider s = speed_slider("表示速度", lo, hi, current);
  s.unit = speed_units(e).per_character;
  s.value = std::clamp(current, s.min, s.max);
  if (s.value != current) t.win.speed = s.value;  // a speed outside the range is brought into it at once
  return one_slider_view("文字表示設定", s);
}

void run_text_speed_dialog(Engine& e) {
  DialogView view = text_speed_dialog_view(e);
  run_modal_dialog(e, view, [&](DialogEvent ev) {
    if (ev == DialogEvent::Changed) return false;
    e.text.win.speed = view.sliders[0].value;
    e.text.speed_table[0] = view.sliders[0].value;
    return true;
  });
}

DialogView auto_speed_dialog_view(Engine& e) {
  TextState& t = e.text;
  DialogSlider s = speed_slider("オートモード速度", t.auto_slider_min, t.auto_slider_max, t.auto_time);
  // A fixed wait per page; a negative time is a wait per character of the page's last line.
  s.unit = speed_units(e).per_page;
  s.negative_unit = speed_units(e).per_character;
  if (s.min == s.max) {
    // No range (a game without `automode_time2`): the bar can only show the wait, never move it;
    // pulling the wait into the empty range would flip every page at once in automatic mode.
    s.enabled = false;
    return one_slider_view("オートモード速度設定", s);
  }
  int32_t clamped = std::clamp(s.value, s.min, s.max);
  if (clamped != s.value) t.auto_time = s.value = clamped;
  return one_slider_view("オートモード速度設定", s);
}

void run_auto_speed_dialog(Engine& e) {
  DialogView view = auto_speed_dialog_view(e);
  run_modal_dialog(e, view, [&](DialogEvent ev) {
    if (ev == DialogEvent::Changed) return false;
    if (view.sliders[0].enabled) e.text.auto_time = view.sliders[0].value;
    return true;
  });
}

void run_cd_drive_dialog(Engine& e) {
  DialogView view;
  view.kind = DialogKind::Choice;
  view.title = "ＣＤドライブ選択";
  view.ok_label = "OK";
  view.cancel_label = "ｷｬﾝｾﾙ";
  view.choices = {"デフォルト"};
  // The optical drives the system knows, by their device names.
  std::error_code ec;
  for (int i = 0; i < 8; ++i) {
    std::string dev = "/dev/sr" + std::to_string(i);
    if (std::filesystem::exists(dev, ec)) view.choices.push_back(dev);
  }
  const std::string current = sound_cd_drive(e);
  if (!current.empty() && std::find(view.choices.begin(), view.choices.end(), current) == view.choices.end())
    view.choices.push_back(current);
  for (size_t i = 1; i < view.choices.size(); ++i)
    if (view.choices[i] == current) view.choice = int32_t(i);
  run_modal_dialog(e, view, [&](DialogEvent ev) {
    if (ev == DialogEvent::Changed) return false;
    // OK stores the drive and plays a selected track again from it; cancel changes nothing.
    if (ev == DialogEvent::Ok && view.choice >= 0 && size_t(view.choice) < view.choices.size())
      sound_set_cd_drive(e, view.choice == 0 ? std::string() : view.choices[size_t(view.choice)]);
    return true;
  });
}

void show_about_box(Engine& e) {
  if (e.app.debug_mode) {
    // Debug mode: a variable editor instead of the about box.
    InputRequest ask;
    ask.max_len = -1;
    ask.prompt = e.codepage.from_utf8("変数番号");
    int32_t n = std::atoi(run_input_dialog(e, ask).c_str());
    ask.prompt = e.codepage.from_utf8("値");
    int32_t value = std::atoi(run_input_dialog(e, ask).c_str());
    if (n >= 0 && n < kVarCount) e.vars.num[size_t(n)] = value;
    return;
  }
  e.platform.message_box("版本信息", std::string(kVersionLine) + "\n" + kCreditLine, platform::BoxButtons::Ok,
                         platform::BoxIcon::Info);
}

}  // namespace kv
