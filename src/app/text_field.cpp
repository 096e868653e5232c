#include "app/text_field.h"

#include "engine/engine.h"
#include "engine/modal_input.h"
#include "app/input_dialogs.h"
#include "app/pump.h"
#include "graphics/scene.h"

namespace kv {

void text_field_key(Engine& e, int32_t ch) {
  std::string& text = e.platform.text_field_text();
  if (ch == '\t') {
    e.script.result_value = 1;
    input_add_left_click(e.app.input);
  } else if (ch == '\r') {
    input_add_left_click(e.app.input);
  } else if (ch == 27) {
    // Escape first empties the field, and leaves an empty one.
    if (!text.empty()) text.clear();
    else input_add_left_click(e.app.input);
  } else if (ch == 8) {
    // Backspace (scripted typing): one character off the end.
    while (!text.empty() && (uint8_t(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
  }
}

void run_text_field(Engine& e, const TextFieldRequest& req) {
  e.script.result_value = 0;
  platform::TextFieldView view;
  view.left = req.left;
  view.top = req.top;
  view.width = req.right - req.left + 1;
  view.height = req.bottom - req.top + 1;
  view.font_w = req.font_w;
  view.font_h = req.font_h;
  e.platform.open_text_field(view, e.codepage.to_utf8(e.vars.str[size_t(req.var)]));
  if (auto a = e.platform.take_answer()) e.platform.text_field_text() = *a;
  // Characters already queued are typed into the field: the queue stays as it is.
  ModalSetup setup;
  setup.start = ModalStart::KeepQueue;
  setup.pace = ModalPace::Pause;
  ModalInput input(e, setup);
  struct Closer {
    Engine& e;
    ~Closer() { e.platform.close_text_field(); }
  } closer{e};
  for (;;) {
    const ModalEventKind got = input.next().kind;
    if (e.app.quit) return;  // the window is going: nothing is stored
    if (got == ModalEventKind::Click) {
      std::string bytes;
      const char* refusal = nullptr;
      if (!utf8_to_codepage_strict(e.codepage.number, e.platform.text_field_text(), &bytes))
        refusal = "入力できない文字が含まれています。";
      bytes = cut_to_bytes(e, bytes, kMaxAnswerBytes);
      if (!refusal && req.full_width && !all_full_width(bytes, e.codepage)) refusal = "全て全角文字で入力してください。";
      if (refusal) {
        e.platform.message_box("文字列入力", refusal, platform::BoxButtons::Ok, platform::BoxIcon::None);
        // The field keeps its text; a run without a player to fix it ends here without storing.
        if (!e.platform.capabilities().window && e.platform.queue().empty() && !e.platform.has_pending_input())
          return;
        continue;
      }
      e.vars.str[size_t(req.var)] = std::move(bytes);
      return;
    }
    animation_tick(e);
    e.platform.sleep_ms(1);
  }
}

}  // namespace kv
