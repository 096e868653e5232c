// Archive lookup: search order over the numbered archives and the two folders, the index built at the
// first game start, the scan before it, the kv2/kv3 prefix, name folding and the bucket function.
#include <gtest/gtest.h>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"
#include "archive/resource_fixture.h"

namespace kv::test {
namespace {

// Builds the archive bytes; a failed build records a test failure and yields an empty string, so
// the case still runs and its lookup simply finds nothing.
std::string archive(const std::vector<ArchiveInput>& entries, size_t prefix = 0) {
  auto a = build_archive(entries, prefix);
  EXPECT_TRUE(a.has_value());
  return a.value_or("");
}

// Reads the entry's stored_size bytes; a failed read gives "<unreadable>", which no expected body
// equals, so a read failure shows as a mismatch rather than as "not found".
std::string contents(Engine& e, const ArchiveEntry& entry) {
  return read_entry_bytes(e, entry, entry.stored_size).value_or("<unreadable>");
}

// One lookup scenario: which archives exist and their entries, the requested name, and the data
// expected back.
struct LookupCase {
  const char* what;
  std::map<std::string, std::string> files;  // archive path -> body marker per entry ("name=data;...")
  std::string request;
  std::string expect;  // entry data, or "" for not found
};

// "a.bmp=x;b=y" -> stored entries
std::vector<ArchiveInput> entries_of(const std::string& spec) {
  std::vector<ArchiveInput> out;
  size_t at = 0;
  // Splits on ';' and then on the first '='; for example "a.bmp=x;b=y" yields ("a.bmp", "x") and
  // ("b", "y"). An empty spec yields no entries, which makes an archive with an empty table.
  while (at < spec.size()) {
    size_t end = spec.find(';', at);
    if (end == std::string::npos) end = spec.size();
    std::string item = spec.substr(at, end - at);
    size_t eq = item.find('=');
    out.push_back({item.substr(0, eq), 0, item.substr(eq + 1)});
    at = end + 1;
  }
  return out;
}

TEST(ArchiveLookup, SearchOrderWithIndexAndWithScan) {
  const LookupCase cases[] = {
      {"first archive wins", {{"arc.kva", "x.txt=one"}, {"arc1.kva", "x.txt=two"}}, "x.txt", "one"},
      {"later archive is searched", {{"arc.kva", "a=1"}, {"arc1.kva", "b=2"}}, "b", "2"},
      {"a missing arc1.kva stops the folder", {{"arc.kva", "a=1"}, {"arc2.kva", "b=2"}}, "b", ""},
      {"empty archive passes on", {{"arc.kva", ""}, {"arc1.kva", "b=2"}}, "b", "2"},
      {"slashes and case fold", {{"arc.kva", "bg\\black.bmp=k"}}, "BG/Black.BMP", "k"},
      {"nothing without arc.kva", {{"arc1.kva", "a=1"}}, "a", ""},
      {"missing name", {{"arc.kva", "a=1"}}, "c", ""},
  };
  // Every case runs twice, first by scanning and then after building the index, and must give the
  // same answer both ways. A fresh game per case keeps files from one case out of the next.
  for (bool indexed : {false, true}) {
    for (const LookupCase& c : cases) {
      ResourceGame g;
      for (const auto& [path, spec] : c.files) g.write(path, archive(entries_of(spec)));
      g.e().archive.enabled = true;
      if (indexed) build_archive_index(g.e());
      auto found = archive_lookup(g.e(), c.request);
      // Not found maps to "", which is how the cases spell a missing entry.
      std::string got = found ? contents(g.e(), *found) : "";
      EXPECT_EQ(got, c.expect) << c.what << (indexed ? " (index)" : " (scan)");
    }
  }
}

TEST(ArchiveLookup, UpperCaseStoredNameIsFoundOnlyThroughTheIndex) {
  ResourceGame g;
  g.write("arc.kva", archive({{"BG\\Sky.bmp", 0, "sky"}}));
  g.e().archive.enabled = true;
  // The scan does not match the upper-case stored name against a lower-case request; after the
  // index is built, a request with any mix of case and slashes finds it.
  EXPECT_FALSE(archive_lookup(g.e(), "bg\\sky.bmp"));
  build_archive_index(g.e());
  auto found = archive_lookup(g.e(), "bg/SKY.bmp");
  ASSERT_TRUE(found);
  EXPECT_EQ(contents(g.e(), *found), "sky");
}

TEST(ArchiveLookup, AdditionalFolderAfterArchiveFolder) {
  ResourceGame g;
  g.write("data/arc.kva", archive({{"a", 0, "main"}}));
  g.write("extra/arc.kva", archive({{"a", 0, "extra"}, {"b", 0, "only-extra"}}));
  g.e().archive.enabled = true;
  g.e().archive.folder = "data";
  g.e().archive.extra_folder = "extra";
  // The same game is reused: the first pass scans, the second builds the index and repeats the
  // checks. Entries in the archive folder shadow those of the extra folder.
  for (bool indexed : {false, true}) {
    if (indexed) build_archive_index(g.e());
    auto a = archive_lookup(g.e(), "a");
    auto b = archive_lookup(g.e(), "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(contents(g.e(), *a), "main");
    EXPECT_EQ(contents(g.e(), *b), "only-extra");
    EXPECT_EQ(a->archive, "data\\arc.kva");
  }
}

TEST(ArchiveLookup, PrefixBytesShiftTheBody) {
  for (int prefix : {1, 2, 3}) {
    ResourceGame g;
    std::string a = archive({{"p.txt", 0, "payload"}}, size_t(prefix));
    // Overwriting the prefix bytes shows that reading skips them without looking at them.
    for (int i = 0; i < prefix; ++i) a[size_t(i)] = char(0xA5);  // the prefix's content is ignored
    g.write("arc.kva", a);
    g.e().archive.enabled = true;
    g.e().archive.prefix_length = prefix;
    auto found = archive_lookup(g.e(), "p.txt");
    ASSERT_TRUE(found) << prefix;
    EXPECT_EQ(contents(g.e(), *found), "payload");
    // The offset is body-relative: the prefix is added only when the data is read.
    EXPECT_EQ(found->data_offset, 6u + 6 + 13);
  }
}

TEST(ArchiveLookup, ShortTableKeepsEntriesReadSoFar) {
  ResourceGame g;
  std::string a = archive({{"first", 0, "1"}, {"second", 0, "2"}});
  a.resize(6 + 6 + 13 + 3);  // cut inside the second record
  g.write("arc.kva", a);
  g.write("arc1.kva", archive({{"other", 0, "3"}}));
  g.e().archive.enabled = true;
  // The build stops at the cut table, so arc1.kva is never indexed even though it is whole.
  build_archive_index(g.e());
  EXPECT_TRUE(archive_lookup(g.e(), "first"));
  EXPECT_FALSE(archive_lookup(g.e(), "second"));
  EXPECT_FALSE(archive_lookup(g.e(), "other"));  // a short table stops the whole build
}

TEST(ArchiveLookup, BucketIsTheWeightedSignedSum) {
  // Position 0 has weight 0, so "ab" gives just 'b'; "abc" gives 98 + 2*99 = 296, which as a
  // uint8_t is 40.
  EXPECT_EQ(index_bucket(""), 0);
  EXPECT_EQ(index_bucket("ab"), uint8_t('b' * 1));
  EXPECT_EQ(index_bucket("abc"), uint8_t('b' + 'c' * 2));
  // Bytes from 0x80 up count as negative numbers: 0xFF at position 1 adds -1.
  EXPECT_EQ(index_bucket(std::string("a\xFF", 2)), 255);
  // A name whose sum is negative still lands in a bucket and is found.
  std::string heavy(40, char(0x90));
  heavy += ".bmp";
  ResourceGame g;
  g.write("arc.kva", archive({{heavy, 0, "neg"}}));
  g.e().archive.enabled = true;
  build_archive_index(g.e());
  auto found = archive_lookup(g.e(), heavy);
  ASSERT_TRUE(found);
  EXPECT_EQ(contents(g.e(), *found), "neg");
}

TEST(ArchiveLookup, CommandsAndIndexAtGameStart) {
  std::map<std::string, std::string> files = {{"arc.kva", archive({{"a", 0, "1"}})}};
  RunOptions o;
  o.files = files;
  // kv2 and kv3 together leave a prefix of 3, and the folders lose their trailing backslash or
  // slash. Starting the game builds the index.
  auto r = run_script("*define\nkv2\nkv3\nkvadir \"pics\\\"\naddkvadir \"more/\"\ngame\n*start\nend\n", o);
  ASSERT_TRUE(r.ok()) << describe(r);
  const ArchiveState& a = r.engine->archive;
  EXPECT_TRUE(a.enabled);
  EXPECT_EQ(a.prefix_length, 3);
  EXPECT_EQ(a.folder, "pics");
  EXPECT_EQ(a.extra_folder, "more");
  EXPECT_TRUE(a.index_built);

  // Plain kva leaves no prefix, and the index built at start puts the single entry "a" in the
  // bucket of its name.
  auto plain = run_script("*define\nkva\ngame\n*start\nend\n", o);
  ASSERT_TRUE(plain.ok()) << describe(plain);
  EXPECT_EQ(plain.engine->archive.prefix_length, 0);
  EXPECT_EQ(plain.engine->archive.buckets[index_bucket("a")].size(), 1u);
}

}  // namespace
}  // namespace kv::test
