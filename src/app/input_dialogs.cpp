#include "app/input_dialogs.h"

#include <iconv.h>

#include <cerrno>
#include <optional>

#include "app/dialogs.h"
#include "engine/engine.h"

namespace kv {
namespace {

using platform::DialogEvent;
using platform::DialogKind;
using platform::DialogView;

constexpr const char* kCharNotInCodePage = "入力できない文字が含まれています。";

int32_t points_to_pixels(int32_t points) { return int32_t(int64_t(points) * 96 / 72); }

}  // namespace

bool utf8_to_codepage_strict(int codepage, std::string_view utf8, std::string* out) {
  out->clear();
  if (utf8.empty()) return true;
  if (codepage == kUtf8CodePage) {
    std::optional<std::string> exact = CodePage(kUtf8CodePage).from_utf8_exact(utf8);
    if (exact) *out = std::move(*exact);
    return exact.has_value();
  }
  iconv_t cd = iconv_open(codepage == 936 ? "GBK" : "CP932", "UTF-8");
  if (cd == iconv_t(-1)) return false;
  std::string in(utf8);
  std::string buf(in.size() * 2 + 8, '\0');
  char* ip = in.data();
  size_t il = in.size();
  char* op = buf.data();
  size_t ol = buf.size();
  // Without //TRANSLIT or //IGNORE iconv stops at the first character the code page lacks.
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  bool ok = r != size_t(-1) && il == 0;
  // A conversion that needed a substitute (r > 0 irreversible conversions) is refused as well.
  if (ok && r > 0) ok = false;
  iconv_close(cd);
  if (!ok) return false;
  out->assign(buf.data(), size_t(op - buf.data()));
  return true;
}

std::string cut_to_bytes(const Engine& e, std::string_view bytes, size_t limit) {
  size_t i = 0;
  while (i < bytes.size()) {
    size_t len = e.codepage.char_length(bytes, i);
    if (i + len > limit) break;
    i += len;
  }
  return std::string(bytes.substr(0, i));
}

bool all_full_width(std::string_view bytes, const CodePage& cp) {
  if (cp.utf8()) {
    for (size_t i = 0; i < bytes.size(); i += cp.char_length(bytes, i))
      if (uint8_t(bytes[i]) < 0x80) return false;
    return true;
  }
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint8_t b = uint8_t(bytes[i]);
    if (b < 0x81 || b > 0xFE) return false;
  }
  return true;
}

InputCheck check_input_answer(const Engine& e, const InputRequest& req, std::string_view utf8) {
  InputCheck c;
  std::string bytes;
  const char* title = req.number() ? "数値入力" : "文字列入力";
  if (!utf8_to_codepage_strict(e.codepage.number, utf8, &bytes)) {
    c.title = title;
    c.message = kCharNotInCodePage;
    return c;
  }
  bytes = cut_to_bytes(e, bytes, kMaxAnswerBytes);
  if (req.number()) {
    // Only a non-empty answer is checked: an empty one is accepted (and reads as 0).
    for (size_t i = 0; i < bytes.size(); ++i) {
      char ch = bytes[i];
      if ((ch >= '0' && ch <= '9') || (ch == '-' && i == 0)) continue;
      c.title = "数値入力";
      c.message = "数値を入力してください。";
      return c;
    }
  } else {
    c.title = "文字列入力";
    if (bytes.empty()) {
      c.message = "文字列を入力してください。";
      return c;
    }
    // The limit counts half-width cells: bytes in the double-byte code pages, and the same measure in a
    // UTF-8 game, where a Japanese character takes three bytes but one full-width cell.
    if (int64_t(e.codepage.width(bytes)) > int64_t(req.max_len)) {
      c.message = "文字列が長すぎます。";
      return c;
    }
    if (req.full_width && !all_full_width(bytes, e.codepage)) {
      c.message = "全て全角文字で入力してください。";
      return c;
    }
    c.title.clear();
  }
  c.accepted = true;
  c.bytes = std::move(bytes);
  return c;
}

std::string run_input_dialog(Engine& e, const InputRequest& req) {
  DialogView view;
  view.kind = DialogKind::Text;
  view.title = req.number() ? "数値入力" : "文字列入力";
  view.prompt = e.codepage.to_utf8(req.prompt);
  view.text = e.codepage.to_utf8(req.default_text);
  view.ok_label = "決定";
  if (req.has_sizes) {
    view.width = points_to_pixels(req.sizes[0]);
    view.height = points_to_pixels(req.sizes[1]);
    view.field_width = points_to_pixels(req.sizes[2]);
    view.field_height = points_to_pixels(req.sizes[3]);
  }
  std::string answer = req.default_text;
  run_modal_dialog(e, view, [&](DialogEvent ev) {
    switch (ev) {
      case DialogEvent::Ok: {
        InputCheck c = check_input_answer(e, req, view.text);
        if (!c.accepted) {
          // The player is asked again; the dialog stays open.
          e.platform.message_box(c.title, c.message, platform::BoxButtons::Ok, platform::BoxIcon::Error);
          return false;
        }
        answer = c.bytes;
        return true;
      }
      case DialogEvent::Cancel:
        // Cancel gives the default text back, and means nothing while there is none.
        return !req.default_text.empty();
      case DialogEvent::Abandon: return true;
      default: return false;
    }
  });
  return answer;
}

}  // namespace kv
