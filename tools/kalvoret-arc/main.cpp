// kalvoret-arc: lists, extracts and creates game archives (arc.kva and its numbered siblings).
//
//   kalvoret-arc list [--prefix N] ARCHIVE
//   kalvoret-arc extract [--prefix N] ARCHIVE DIR
//   kalvoret-arc create [--prefix N] [--bmp spb|lzss|stored] [--other lzss|stored] DIR ARCHIVE
//
// --prefix is the number of bytes before the archive body (1 for kv2 games, 2 for kv3, 3 for both).
// create packs every file under DIR with its relative path ('\' between folders); BMP files are
// stored as SPB by default and other files LZSS-compressed.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/file_resolver.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::cerr << "usage: kalvoret-arc list [--prefix N] ARCHIVE\n"
               "       kalvoret-arc extract [--prefix N] ARCHIVE DIR\n"
               "       kalvoret-arc create [--prefix N] [--bmp spb|lzss|stored] [--other lzss|stored] DIR ARCHIVE\n";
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

// An entry name as a safe relative path under the extraction folder.
bool safe_relative(const std::string& name, fs::path& out) {
  out.clear();
  std::string part;
  auto flush = [&]() {
    if (part.empty() || part == ".") return true;
    if (part == "..") return false;
    out /= part;
    return true;
  };
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
      part.clear();
    } else {
      part += c;
    }
  }
  return flush() && !out.empty();
}

int list_or_extract(const std::string& archive, size_t prefix, const std::string* dir) {
  auto bytes = kv::read_whole_file(archive);
  if (!bytes || bytes->size() < prefix) {
    std::cerr << "kalvoret-arc: cannot read " << archive << "\n";
    return 1;
  }
  std::string_view body = std::string_view(*bytes).substr(prefix);
  int status = 0;
  bool complete = kv::parse_entry_table(body, [&](const kv::TableEntry& t) {
    if (!dir) {
      std::printf("%-6s %10u %10u  %s\n", type_name(t.type), t.stored_size, t.original_size, t.name.c_str());
      return true;
    }
    fs::path rel;
    auto data = kv::decode_entry(body, t);
    if (!safe_relative(t.name, rel) || !data) {
      std::cerr << "kalvoret-arc: skipped " << t.name << "\n";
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

int create(const std::string& dir, const std::string& archive, size_t prefix, uint8_t bmp_type, uint8_t other_type) {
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
    std::string rel = fs::relative(p, dir).generic_string();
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
  const std::string cmd = args[0];
  size_t prefix = 0;
  uint8_t bmp_type = 1, other_type = 2;
  std::vector<std::string> rest;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool has_value = i + 1 < args.size();
    if (a == "--prefix" && has_value) {
      prefix = std::strtoul(args[++i].c_str(), nullptr, 10);
      if (prefix > 3) return usage();
    } else if (a == "--bmp" && has_value) {
      if (!parse_type(args[++i], true, bmp_type)) return usage();
    } else if (a == "--other" && has_value) {
      if (!parse_type(args[++i], false, other_type)) return usage();
    } else {
      rest.push_back(a);
    }
  }
  if (cmd == "list" && rest.size() == 1) return list_or_extract(rest[0], prefix, nullptr);
  if (cmd == "extract" && rest.size() == 2) return list_or_extract(rest[0], prefix, &rest[1]);
  if (cmd == "create" && rest.size() == 2) return create(rest[0], rest[1], prefix, bmp_type, other_type);
  return usage();
}
