#include "script/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace kv {
namespace {

// Converts with iconv, replacing what cannot be converted, one input byte at a time.
std::string convert(const char* to, const char* from, std::string_view in, std::string_view replacement) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return std::string(in);
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buf[256];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, size_t(dst - buf));
    if (r == size_t(-1)) {
      if (errno == E2BIG) continue;
      // Invalid or incomplete sequence: skip one byte.
      out.append(replacement);
      ++src;
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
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
  return convert("UTF-8", iconv_name(number), bytes, "\xEF\xBF\xBD");
}

std::string CodePage::from_utf8(std::string_view utf8) const {
  return convert(iconv_name(number), "UTF-8", utf8, "?");
}

}  // namespace kv
