#include "script/codepage.h"

#include <iconv.h>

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
  if (cd == iconv_t(-1)) return replacement ? std::optional<std::string>(std::string(in)) : std::nullopt;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buf[256];
  auto flush_state = [&](char*& dst, size_t& room) { return iconv(cd, nullptr, nullptr, &dst, &room); };
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, size_t(dst - buf));
    if (r == size_t(-1)) {
      if (errno == E2BIG) continue;
      if (!replacement) {
        iconv_close(cd);
        return std::nullopt;
      }
      // Invalid or incomplete sequence: skip one byte.
      out.append(*replacement);
      ++src;
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else if (r > 0 && !replacement) {
      // iconv converted some characters approximately: the name would not come back the same.
      iconv_close(cd);
      return std::nullopt;
    }
  }
  char* dst = buf;
  size_t room = sizeof buf;
  flush_state(dst, room);
  out.append(buf, size_t(dst - buf));
  iconv_close(cd);
  return out;
}

const char* iconv_name(int cp) { return cp == 936 ? "GBK" : "CP932"; }

}  // namespace

CodePage::CodePage(int cp) : number(cp) {
  for (int b = 0; b < 256; ++b) {
    if (cp == 936) lead[b] = b >= 0x81 && b <= 0xFE;
    else lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  }
}

std::string CodePage::to_utf8(std::string_view bytes) const {
  bool ascii = true;
  for (unsigned char c : bytes) ascii &= c < 0x80;
  if (ascii) return std::string(bytes);
  return *convert("UTF-8", iconv_name(number), bytes, "\xEF\xBF\xBD");
}

std::string CodePage::from_utf8(std::string_view utf8) const {
  return *convert(iconv_name(number), "UTF-8", utf8, "?");
}

std::optional<std::string> CodePage::to_utf8_exact(std::string_view bytes) const {
  return convert("UTF-8", iconv_name(number), bytes, std::nullopt);
}

std::optional<std::string> CodePage::from_utf8_exact(std::string_view utf8) const {
  return convert(iconv_name(number), "UTF-8", utf8, std::nullopt);
}

const CodePage& default_codepage() {
  static const CodePage cp(932);
  return cp;
}

bool is_path_separator_at(std::string_view name, size_t i, const CodePage& cp) {
  if (i >= name.size() || (name[i] != '\\' && name[i] != '/')) return false;
  // Walk the characters from the start: only there is it known which bytes lead a character.
  for (size_t p = 0; p < i; ++p)
    if (cp.is_lead(uint8_t(name[p])) && ++p == i) return false;
  return true;
}

std::vector<std::string> split_path(std::string_view name, const CodePage& cp) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (cp.is_lead(uint8_t(c)) && i + 1 < name.size()) {
      cur += c;
      cur += name[++i];
    } else if (c == '\\' || c == '/') {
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
  for (size_t i = 0; i < name.size(); ++i) {
    if (cp.is_lead(uint8_t(name[i])) && i + 1 < name.size()) ++i;
    else if (name[i] == '\\' || name[i] == '/') last = i;
  }
  return last;
}

std::string fold_name_case(std::string_view name, const CodePage& cp) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    if (cp.is_lead(uint8_t(out[i])) && i + 1 < out.size()) ++i;
    else if (out[i] >= 'A' && out[i] <= 'Z') out[i] = char(out[i] - 'A' + 'a');
  }
  return out;
}

}  // namespace kv
