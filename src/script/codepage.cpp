/*
 * Converts text between the script's code page (932, 936 or UTF-8) and UTF-8, with iconv for the
 * double-byte pages and a hand-written decoder for UTF-8. The lossy conversions put a replacement
 * in place of each bad byte; the `_exact` ones return nothing as soon as anything is lost.
 * CodePage's constructor fills a table of the bytes that begin a multi-byte character. The path
 * helpers step through a name one whole character at a time, so a trail byte equal to '\\' or '/'
 * is never taken for a separator.
 */
#include "script/codepage.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <optional>

namespace kv {
namespace {

// Converts with iconv. Without a replacement an invalid or unrepresentable sequence fails the whole
// conversion; with one, it stands for each byte that could not be converted.
std::optional<std::string> convert(const char* to, const char* from, std::string_view in,
                                   std::optional<std::string_view> replacement) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  // When iconv has no such conversion, the lossy form returns the input bytes unchanged and the
  // exact form returns nothing.
  if (cd == iconv_t(-1)) return replacement ? std::optional<std::string>(std::string(in)) : std::nullopt;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  // Output is produced in 256-byte chunks; each chunk is appended to `out` before the error is
  // looked at.
  char buf[256];
  auto flush_state = [&](char*& dst, size_t& room) { return iconv(cd, nullptr, nullptr, &dst, &room); };
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, size_t(dst - buf));
    if (r == size_t(-1)) {
      // E2BIG only means the chunk is full: it has been appended, so the loop goes on with an
      // empty buffer.
      if (errno == E2BIG) continue;
      if (!replacement) {
        iconv_close(cd);
        return std::nullopt;
      }
      // Invalid or incomplete sequence: skip one byte.
      out.append(*replacement);
      ++src;
      --left;
      // Resets the shift state after the skipped byte, so the next conversion does not pick up a
      // half-read sequence.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else if (r > 0 && !replacement) {
      // iconv converted some characters approximately: the name would not come back the same.
      iconv_close(cd);
      return std::nullopt;
    }
  }
  char* dst = buf;
  size_t room = sizeof buf;
  // Ends the output in the initial shift state, writing any closing sequence iconv still holds.
  flush_state(dst, room);
  out.append(buf, size_t(dst - buf));
  iconv_close(cd);
  return out;
}

// Any number other than 936 is treated as CP932.
const char* iconv_name(int cp) { return cp == 936 ? "GBK" : "CP932"; }

// UTF-8 text with every malformed byte replaced by `replacement`; nothing when `replacement` is
// absent and some byte is malformed.
std::optional<std::string> clean_utf8(std::string_view in, std::optional<std::string_view> replacement) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    DecodedChar d = decode_utf8_at(in, i);
    // The decoder gives U+FFFD for malformed bytes; a real encoded U+FFFD (EF BF BD) is kept as it
    // is.
    const bool bad = d.cp == 0xFFFD && !(d.length == 3 && in.substr(i, 3) == "\xEF\xBF\xBD");
    if (bad) {
      if (!replacement) return std::nullopt;
      out += *replacement;
    } else {
      out.append(in.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

bool is_ascii(std::string_view bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

DecodedChar decode_utf8_at(std::string_view s, size_t i) {
  if (i >= s.size()) return {0, 0};
  const uint8_t b = uint8_t(s[i]);
  if (b < 0x80) return {b, 1};
  size_t n = 0;
  char32_t cp = 0, min = 0;
  // C0 and C1 are left out because they only start overlong forms, and F5 and above because they
  // would go past U+10FFFF.
  if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1F, min = 0x80;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0F, min = 0x800;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07, min = 0x10000;
  else return {0xFFFD, 1};
  // A sequence cut short by the end of the text: only its lead byte is rejected.
  if (s.size() - i < n) return {0xFFFD, 1};
  for (size_t k = 1; k < n; ++k) {
    const uint8_t c = uint8_t(s[i + k]);
    // On a bad continuation byte only one byte is used up, so that byte is examined again as a new
    // start.
    if ((c & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = cp << 6 | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
  return {cp, n};
}

bool utf8_holds_kana(std::string_view b) {
  // U+3041 … U+30FF are E3 81 81 … E3 83 BF; a byte scan finds them without decoding the text.
  for (size_t i = 0; i + 2 < b.size(); ++i)
    if (uint8_t(b[i]) == 0xE3 && uint8_t(b[i + 1]) >= 0x81 && uint8_t(b[i + 1]) <= 0x83 &&
        !(uint8_t(b[i + 1]) == 0x81 && uint8_t(b[i + 2]) < 0x81))
      return true;
  return false;
}

size_t CodePage::utf8_length(std::string_view s, size_t i) { return decode_utf8_at(s, i).length; }

CodePage::CodePage(int cp) : number(cp) {
  for (int b = 0; b < 256; ++b) {
    // UTF-8 lead bytes are C2..F4; code page 936 leads with 81..FE; any other number uses the
    // Shift-JIS ranges 81..9F and E0..FC.
    if (cp == kUtf8CodePage) lead[b] = b >= 0xC2 && b <= 0xF4;
    else if (cp == 936) lead[b] = b >= 0x81 && b <= 0xFE;
    else lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  }
}

size_t CodePage::width(std::string_view s) const {
  // Outside UTF-8 the width is the byte count, so a double-byte character is two columns. In UTF-8
  // any non-ASCII character counts as two.
  if (!utf8()) return s.size();
  size_t w = 0;
  for (size_t i = 0; i < s.size(); i += char_length(s, i)) w += uint8_t(s[i]) < 0x80 ? 1 : 2;
  return w;
}

std::string CodePage::to_utf8(std::string_view bytes) const {
  if (is_ascii(bytes)) return std::string(bytes);
  // With a replacement given, neither clean_utf8 nor convert returns nothing, so the dereference
  // always has a value.
  if (utf8()) return *clean_utf8(bytes, "\xEF\xBF\xBD");
  return *convert("UTF-8", iconv_name(number), bytes, "\xEF\xBF\xBD");
}

std::string CodePage::from_utf8(std::string_view utf8_text) const {
  if (utf8()) return *clean_utf8(utf8_text, "?");
  return *convert(iconv_name(number), "UTF-8", utf8_text, "?");
}

std::optional<std::string> CodePage::to_utf8_exact(std::string_view bytes) const {
  if (utf8()) return clean_utf8(bytes, std::nullopt);
  return convert("UTF-8", iconv_name(number), bytes, std::nullopt);
}

std::optional<std::string> CodePage::from_utf8_exact(std::string_view utf8_text) const {
  if (utf8()) return clean_utf8(utf8_text, std::nullopt);
  return convert(iconv_name(number), "UTF-8", utf8_text, std::nullopt);
}

std::string CodePage::engine_text(std::string_view shift_jis) const {
  // The engine's own texts are Shift-JIS; they are converted only for a UTF-8 code page and passed
  // through unchanged under 932 or 936.
  if (!utf8() || is_ascii(shift_jis)) return std::string(shift_jis);
  return *convert("UTF-8", "CP932", shift_jis, "\xEF\xBF\xBD");
}

std::optional<int> parse_codepage_name(std::string_view name) {
  std::string n;
  // Case-insensitive, so "UTF-8" and "utf8" give the same result.
  for (char c : name) n += char(std::tolower((unsigned char)c));
  if (n == "932") return 932;
  if (n == "936") return 936;
  if (n == "65001" || n == "utf-8" || n == "utf8") return kUtf8CodePage;
  return std::nullopt;
}

const CodePage& default_codepage() {
  static const CodePage cp(932);
  return cp;
}

bool is_path_separator_at(std::string_view name, size_t i, const CodePage& cp) {
  // A separator byte counts only where a character begins.
  if (i >= name.size() || (name[i] != '\\' && name[i] != '/')) return false;
  // Walk the characters from the start: only there is it known which bytes lead a character.
  size_t p = 0;
  while (p < i) p += cp.char_length(name, p);
  return p == i;
}

std::vector<std::string> split_path(std::string_view name, const CodePage& cp) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // A multi-byte character is copied whole, so a trail byte equal to '\\' never splits the name.
    if (size_t n = cp.char_length(name, i); n > 1) {
      cur.append(name.substr(i, n));
      i += n - 1;
    } else if (c == '\\' || c == '/') {
      // Empty parts are dropped: "a//b/" and "/a/b" both give {"a", "b"}.
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

size_t last_path_separator(std::string_view name, const CodePage& cp) {
  size_t last = std::string_view::npos;
  // The loop steps one whole character at a time, so only lead bytes are tested as separators.
  for (size_t i = 0; i < name.size(); i += cp.char_length(name, i))
    if (name[i] == '\\' || name[i] == '/') last = i;
  return last;
}

std::string fold_name_case(std::string_view name, const CodePage& cp) {
  std::string out(name);
  // Only ASCII A-Z at the start of a character is lowered; trail bytes in 0x41..0x5A stay as they
  // are.
  for (size_t i = 0; i < out.size(); i += cp.char_length(out, i))
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = char(out[i] - 'A' + 'a');
  return out;
}

}  // namespace kv
