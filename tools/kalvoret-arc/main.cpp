// kalvoret-arc: lists, extracts and creates game archives (arc.kva and its numbered siblings).
//
//   kalvoret-arc list [--prefix N] [--codepage CP] ARCHIVE
//   kalvoret-arc extract [--prefix N] [--codepage CP] ARCHIVE DIR
//   kalvoret-arc create [--prefix N] [--codepage CP] [--bmp spb|lzss|stored] [--other lzss|stored] DIR ARCHIVE
//
// --prefix is the number of bytes before the archive body (1 for kv2 games, 2 for kv3, 3 for both).
// create packs every file under DIR with its relative path ('\' between folders); BMP files are
// stored as SPB by default and other files LZSS-compressed.
// Entry names are in the game's code page (--codepage, 932 by default, or 936) as scripts name them;
// file names on disk are UTF-8. create refuses a file whose name the code page cannot hold.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/file_resolver.h"
#include "script/codepage.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: kalvoret-arc list [--prefix N] [--codepage 932|936] ARCHIVE\n"
    "       kalvoret-arc extract [--prefix N] [--codepage 932|936] ARCHIVE DIR\n"
    "       kalvoret-arc create [--prefix N] [--codepage 932|936] [--bmp spb|lzss|stored] [--other lzss|stored]"
    " DIR ARCHIVE\n"
    "       kalvoret-arc --help\n";

// A usage error: the usage on stderr, status 2.
int usage() {
  std::cerr << kUsage;
  return 2;
}

const char* type_name(uint8_t t) { return t == 0 ? "stored" : t == 1 ? "spb" : t == 2 ? "lzss" : "lzss?"; }

bool parse_type(const std::string& word, bool allow_spb, uint8_t& out) {
  if (word == "stored") out = 0;
  else if (word == "lzss") out = 2;
  else if (word == "spb" && allow_spb) out = 1;
  else return false;
  return true;
}

bool write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// An entry name (code-page bytes) as a safe relative UTF-8 path under the extraction folder. Folders are
// split only at separators that are characters of their own, never at a 0x5C trail byte.
bool safe_relative(const std::string& name, const kv::CodePage& cp, fs::path& out) {
  out.clear();
  for (const std::string& part : kv::split_path(name, cp)) {
    if (part == ".") continue;
    if (part == "..") return false;
    auto utf8 = cp.to_utf8_exact(part);
    if (!utf8 || utf8->empty() || utf8->find('/') != std::string::npos) return false;
    out /= *utf8;
  }
  return !out.empty();
}

int list_or_extract(const std::string& archive, size_t prefix, const kv::CodePage& cp, const std::string* dir) {
  auto bytes = kv::read_whole_file(archive);
  if (!bytes || bytes->size() < prefix) {
    std::cerr << "kalvoret-arc: cannot read " << archive << "\n";
    return 1;
  }
  std::string_view body = std::string_view(*bytes).substr(prefix);
  int status = 0;
  bool complete = kv::parse_entry_table(body, [&](const kv::TableEntry& t) {
    if (!dir) {
      std::printf("%-6s %10u %10u  %s\n", type_name(t.type), t.stored_size, t.original_size, cp.to_utf8(t.name).c_str());
      return true;
    }
    fs::path rel;
    auto data = kv::decode_entry(body, t);
    if (!safe_relative(t.name, cp, rel) || !data) {
      std::cerr << "kalvoret-arc: skipped " << cp.to_utf8(t.name) << "\n";
      status = 1;
      return true;
    }
    fs::path target = fs::path(*dir) / rel;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (!write_file(target, *data)) {
      std::cerr << "kalvoret-arc: cannot write " << target << "\n";
      status = 1;
    }
    return true;
  });
  if (!complete) {
    std::cerr << "kalvoret-arc: the entry table ends early\n";
    return 1;
  }
  return status;
}

int create(const std::string& dir, const std::string& archive, size_t prefix, const kv::CodePage& cp, uint8_t bmp_type,
           uint8_t other_type) {
  std::vector<kv::ArchiveInput> entries;
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  if (ec) {
    std::cerr << "kalvoret-arc: cannot read " << dir << "\n";
    return 1;
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    const std::string rel_utf8 = fs::relative(p, dir).generic_string();
    auto converted = cp.from_utf8_exact(rel_utf8);
    if (!converted) {
      std::cerr << "kalvoret-arc: " << p.string() << ": the name cannot be written in code page " << cp.number << "\n";
      return 1;
    }
    // '/' is never a trail byte, so each one is a separator.
    std::string rel = std::move(*converted);
    for (char& c : rel)
      if (c == '/') c = '\\';
    std::string ext = p.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    auto data = kv::read_whole_file(p.string());
    if (!data) {
      std::cerr << "kalvoret-arc: cannot read " << p << "\n";
      return 1;
    }
    entries.push_back({rel, ext == ".bmp" ? bmp_type : other_type, std::move(*data)});
  }
  auto out = kv::build_archive(entries, prefix);
  if (!out) {
    std::cerr << "kalvoret-arc: cannot build the archive (a BMP file stored as SPB is unreadable?)\n";
    return 1;
  }
  if (!write_file(archive, *out)) {
    std::cerr << "kalvoret-arc: cannot write " << archive << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  // Asked for: the usage on stdout, status 0.
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return 0;
  }
  const std::string cmd = args[0];
  size_t prefix = 0;
  int codepage = 932;
  uint8_t bmp_type = 1, other_type = 2;
  std::vector<std::string> rest;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool has_value = i + 1 < args.size();
    if (a == "--prefix" && has_value) {
      prefix = std::strtoul(args[++i].c_str(), nullptr, 10);
      if (prefix > 3) return usage();
    } else if (a == "--codepage" && has_value) {
      codepage = int(std::strtol(args[++i].c_str(), nullptr, 10));
      if (codepage != 932 && codepage != 936) return usage();
    } else if (a == "--bmp" && has_value) {
      if (!parse_type(args[++i], true, bmp_type)) return usage();
    } else if (a == "--other" && has_value) {
      if (!parse_type(args[++i], false, other_type)) return usage();
    } else {
      rest.push_back(a);
    }
  }
  const kv::CodePage cp(codepage);
  if (cmd == "list" && rest.size() == 1) return list_or_extract(rest[0], prefix, cp, nullptr);
  if (cmd == "extract" && rest.size() == 2) return list_or_extract(rest[0], prefix, cp, &rest[1]);
  if (cmd == "create" && rest.size() == 2) return create(rest[0], rest[1], prefix, cp, bmp_type, other_type);
  return usage();
}
