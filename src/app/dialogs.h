// The settings dialogs of the main menu (volume, text speed, automatic-mode speed, CD drive) and the
// about box. Each dialog is a view (what the window shows) and the rules for what a change, OK and
// cancel store; the modal loop asks the platform for one step at a time, so a real window, scripted
// answers and tests drive the same rules.
#pragma once
#include <functional>

#include "platform/ui_types.h"

namespace kv {

struct Engine;

// Runs a modal dialog until `handle` returns true for an event; returns the last event.
platform::DialogEvent run_modal_dialog(Engine& e, platform::DialogView& view,
                                       const std::function<bool(platform::DialogEvent)>& handle);

// Volume dialog: three sliders of attenuation 0 (top, full volume) to 100; the music slider is
// disabled and the dialog narrow after `delbgmvol`.
platform::DialogView volume_dialog_view(const Engine& e);
// Stores the sliders as the three volumes (every move and closing).
void apply_volume_dialog(Engine& e, const platform::DialogView& view);
void run_volume_dialog(Engine& e);

// Text speed dialog: the slider between the `settextspeed` bounds (0 and 100 until set).
platform::DialogView text_speed_dialog_view(Engine& e);
void run_text_speed_dialog(Engine& e);

// Automatic-mode speed dialog: the slider between the `automode_time2` bounds.
platform::DialogView auto_speed_dialog_view(Engine& e);
void run_auto_speed_dialog(Engine& e);

// CD drive dialog: "デフォルト" and the optical drives found; OK stores the choice.
void run_cd_drive_dialog(Engine& e);

// The about box; in debug mode a variable editor instead.
void show_about_box(Engine& e);

}  // namespace kv
