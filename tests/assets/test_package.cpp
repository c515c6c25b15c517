/*
 * Checks how packages are written, read, mounted and rewritten, and how resource names are
 * confined. Packages built through Qvx go to a temporary folder and are read back twice, by
 * PackageChecker and by openPackage, so a mistake shared by writer and reader still shows.
 * Documents the writer never makes are put together by handMadePackage straight from EBML calls.
 * Opened packages join a process-wide list of mounts, so each open here is paired with a release,
 * mostly through OpenedPackage.
 */
#include "assets/package.h"

#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "../common/temp_dir.h"
#include "assets/file_cache.h"
#include "package_checker.h"
#include "support/buffer_compression.h"
#include "support/memory.h"
#include "support/paths.h"

namespace quarix {
namespace {

std::u16string wide(const std::string& text) { return detail::pathFromUtf8(text); }
std::string narrow(const std::u16string& text) { return detail::pathToUtf8(text); }

std::string randomBytes(size_t count, unsigned seed) {
  // A fixed seed gives the same bytes in every run, so whether they compress does not vary between
  // runs.
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// The pointer borrows from `text`. A temporary string lives until the end of the full expression,
// so its pointer may be used by the call it is passed to and not kept by the test.
const uint8_t* bytesOf(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// Writes the package and runs the independent checker over what landed on disk.
std::string writeAndCheck(Qvx& package) {
  // EXPECT and not ASSERT, since a function that returns a value cannot use the latter. Problems
  // are reported one by one against the package path and the bytes are returned either way.
  EXPECT_TRUE(package.writePackage());
  std::string bytes = test::readFile(narrow(package.path()));
  test::CheckedPackage checked = test::PackageChecker(bytes).check();
  for (const std::string& problem : checked.problems) ADD_FAILURE() << narrow(package.path()) << ": " << problem;
  return bytes;
}

// Opens a package and holds it for the scope of a test. `package` is null when the document was
// refused, so tests check it before use. With `prefix` set, resource names are confined and placed
// under the package's own path.
struct OpenedPackage {
  explicit OpenedPackage(const std::string& path, bool prefix = false)
      : bytes(test::readFile(path)), package(openPackage(wide(path), bytesOf(bytes), bytes.size(), prefix)) {}
  OpenedPackage(const std::u16string& name, std::string document, bool prefix)
      : bytes(std::move(document)), package(openPackage(name, bytesOf(bytes), bytes.size(), prefix)) {}
  // Also runs with a null package after a refused document. The release comes before `bytes` is
  // destroyed, since members go only after this body.
  ~OpenedPackage() { releasePackage(package); }
  // Must be declared before `package`: members are initialised in this order, and openPackage is
  // handed a pointer into these bytes.
  std::string bytes;
  Qvx* package;
};

std::string resource(Qvx& package, const std::u16string& name) {
  std::vector<uint8_t> bytes;
  if (package.getResource(name, bytes) == nullptr) return "<none>";
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), 0) << "a 0 byte follows every resource";
  return std::string(bytes.begin(), bytes.end() - 1);
}

TEST(PackageWriter, EmptyDirtyPackageIsTheThirtyTwoBytes) {
  test::TempDir dir;
  Qvx package(wide(dir.file("empty.qvx")));
  EXPECT_TRUE(package.writePackage()) << "not dirty: nothing to do";
  EXPECT_FALSE(std::filesystem::exists(dir.file("empty.qvx"))) << "an unchanged package writes nothing";
  package.removePackageResource(u"nothing");  // marks it dirty
  // Removing an unknown name changed no resource but set the dirty flag, and that is enough for
  // the file to be written.
  std::string bytes = writeAndCheck(package);
  // The four pieces are 17, 5, 5 and 5 bytes long, 32 together. The comparison is byte for byte,
  // so a change in how empty elements are written shows up here.
  const std::string expected("\x1A\x45\xDF\xA3\x8C\x42\x82\x86quarix\x42\x87\x80"
                             "\x11\xA2\xCF\x79\x80"
                             "\x19\x11\xCE\xD7\x80"
                             "\x15\x5C\x03\xFA\x80",
                             32);
  EXPECT_EQ(bytes, expected);
  // A successful write clears the flag, so another writePackage would have nothing to do.
  EXPECT_FALSE(package.dirty());
}

TEST(PackageWriter, RoundTripThroughTheCheckerAndTheReader) {
  test::TempDir dir;
  const std::string text(5000, 'q');
  const std::string noise = randomBytes(3000, 7);
  test::writeFile(dir.file("Disk File.TXT"), "from disk");
  Qvx package(wide(dir.file("app.qvx")));
  package.addSource(u"scripts/start.q");
  package.addPackageResource(kResourceCompressed, u"Text\\Big.txt", bytesOf(text), text.size(), 1234);
  package.setThumbnail(u"thumbs/big.png");
  package.addKeyword(u"alpha");
  package.addKeyword(u"beta");
  package.addPackageResource(kResourceCompressed, u"noise.bin", bytesOf(noise), noise.size(), 0);
  package.addPackageResource(kResourceLoadNow | kResourceEncrypted, u"plain.txt", bytesOf(std::string("plain")), 5, -1);
  package.addPackageResourceFromFile(kResourceLoadOnDemand, u"later.dat");
  package.addPackageResourceFromFile(kResourceLoadNow, wide(dir.file("Disk File.TXT")));
  package.addPackageResource(0, u"\u00e9t\u00e9.txt", bytesOf(std::string("summer")), 6, 5);
  package.addPackageResource(0, u"Z.txt", bytesOf(std::string("capital")), 7, 5);

  std::string bytes = writeAndCheck(package);
  test::CheckedPackage checked = test::PackageChecker(bytes).check();
  // Seven resources were added. The source script is not one of them: it is listed apart, in
  // `sources`.
  ASSERT_EQ(checked.entries.size(), 7u);
  std::map<std::string, test::CheckedEntry> byName;
  for (const auto& entry : checked.entries) byName[entry.name] = entry;
  EXPECT_TRUE(byName["text/big.txt"].compressed) << "5000 equal bytes compress";
  EXPECT_EQ(byName["text/big.txt"].bytes, text);
  // setThumbnail and addKeyword take no resource name: they apply to the resource added last. They
  // were called straight after Text\Big.txt, and moving them below another add would attach them
  // to that one.
  EXPECT_EQ(byName["text/big.txt"].thumbnail, "thumbs/big.png");
  EXPECT_EQ(byName["text/big.txt"].keywords, (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_FALSE(byName["noise.bin"].compressed) << "random bytes do not shrink: stored as they are";
  // `payload` is what is stored in the file, `bytes` what it stands for after decompression. For a
  // resource stored as it is, the payload itself must equal the input.
  EXPECT_EQ(byName["noise.bin"].payload, noise);
  EXPECT_TRUE(byName["later.dat"].onDemand);
  EXPECT_FALSE(byName["later.dat"].hasSize) << "an on-demand resource is listed without bytes";
  EXPECT_EQ(byName["z.txt"].bytes, "capital") << "keys are lower-cased";
  EXPECT_EQ(checked.sources, std::vector<std::string>{"scripts/start.q"});

  // Opened without a prefix, so resources are found by the names they were added under and not
  // below the package's path.
  OpenedPackage opened(dir.file("app.qvx"));
  ASSERT_NE(opened.package, nullptr);
  EXPECT_EQ(resource(*opened.package, u"TEXT/big.TXT"), text) << "found in any case, decompressed";
  EXPECT_EQ(resource(*opened.package, u"text\\big.txt"), text) << "backslashes are slashes";
  EXPECT_EQ(resource(*opened.package, u"noise.bin"), noise);
  EXPECT_EQ(resource(*opened.package, u"plain.txt"), "plain");
  // The capital letters with accents are other characters than the small ones stored, and folding
  // leaves them alone, so the key does not match.
  EXPECT_EQ(resource(*opened.package, u"\u00c9T\u00c9.txt"), "<none>") << "only ASCII letters fold";
  EXPECT_EQ(resource(*opened.package, u"\u00e9t\u00e9.txt"), "summer");
  EXPECT_EQ(resource(*opened.package, u"later.dat"), "<none>") << "the file cache reads it from disk instead";
  EXPECT_EQ(opened.package->sources(), std::vector<std::u16string>{u"scripts/start.q"});
  const auto& directories = opened.package->directories();
  // The folder was never added by itself: it comes from the resource text/big.txt and is
  // lower-cased like its key.
  EXPECT_NE(std::find(directories.begin(), directories.end(), u"text"), directories.end());
}

TEST(PackageWriter, CompressionMustSaveTwoBytes) {
  // bzip2 of a single byte is far longer than the byte: never compressed.
  test::TempDir dir;
  Qvx package(wide(dir.file("small.qvx")));
  package.addPackageResource(kResourceCompressed, u"one", bytesOf(std::string("x")), 1, 0);
  std::string bytes = writeAndCheck(package);
  test::CheckedPackage checked = test::PackageChecker(bytes).check();
  ASSERT_EQ(checked.entries.size(), 1u);
  // kResourceCompressed is a request. The writer looks at the outcome and stores the plain byte,
  // and the entry then must not be marked compressed.
  EXPECT_FALSE(checked.entries[0].compressed);
}

TEST(PackageWriter, AddOfATakenKeyKeepsTheFirstAndItsKeywords) {
  test::TempDir dir;
  Qvx package(wide(dir.file("dup.qvx")));
  package.addPackageResource(0, u"a.txt", bytesOf(std::string("first")), 5, 0);
  package.addPackageResource(0, u"A.TXT", bytesOf(std::string("second")), 6, 0);
  package.addKeyword(u"lost");
  std::string bytes = writeAndCheck(package);
  test::CheckedPackage checked = test::PackageChecker(bytes).check();
  // a.txt and A.TXT fold to one key, so the second add is refused and a single entry is written.
  ASSERT_EQ(checked.entries.size(), 1u);
  EXPECT_EQ(checked.entries[0].bytes, "first");
  EXPECT_TRUE(checked.entries[0].keywords.empty()) << "keywords after a refused add change nothing written";
}

// A manifest written by hand, for what the writer never makes.
std::string handMadePackage(const std::function<void(EbmlContext&)>& manifest,
                            const std::function<void(EbmlContext&)>& data) {
  // No document header is written: the manifest comes first, and the reader accepts that. `output`
  // is declared before `context` because the context keeps a pointer to it.
  EbmlOutput output;
  EbmlContext context;
  context.output = &output;
  ebml_begin_master(context, package_ids::kManifest);
  manifest(context);
  // ebml_end_master takes no id and closes the element begun last, so begin and end calls must
  // nest, inside the callbacks too.
  ebml_end_master(context);
  // Entry offsets count from the start of this block's content. A payload element with one byte of
  // text takes 7 bytes, so the first lies at 0, the second at 7, the third at 14.
  ebml_begin_master(context, package_ids::kDataBlock);
  data(context);
  ebml_end_master(context);
  return std::string(output.bytes().begin(), output.bytes().end());
}

// Writes one manifest entry. `size` is the length after decompression, not the stored length. A
// negative offset leaves out both size and offset, which describes a resource without bytes in the
// package.
void entry(EbmlContext& context, const std::string& name, int64_t offset, int64_t size, bool compressed = false) {
  ebml_begin_master(context, package_ids::kEntry);
  ebml_write_id(context, package_ids::kName);
  ebml_write_string(context, name);
  if (offset >= 0) {
    ebml_write_id(context, package_ids::kSize);
    ebml_write_int(context, size);
    ebml_write_id(context, package_ids::kOffset);
    ebml_write_int(context, offset);
  }
  // The flag is written only when set; an entry without it is read as stored plainly.
  if (compressed) {
    ebml_write_id(context, package_ids::kCompressed);
    ebml_write_uint(context, 1);
  }
  ebml_end_master(context);
}

// Writes one element of the data block. Without the child the outer element is still there but has
// no content.
void payload(EbmlContext& context, const std::string& bytes, bool withChild = true) {
  ebml_begin_master(context, package_ids::kPayloadElement);
  if (withChild) {
    ebml_write_id(context, package_ids::kPayload);
    ebml_write_string(context, bytes);
  }
  ebml_end_master(context);
}

TEST(PackageReader, HandMadeManifests) {
  // Two entries of one key: the first stays.
  OpenedPackage duplicate(u"", handMadePackage(
                                   [](EbmlContext& c) {
                                     entry(c, "same", 0, 1);
                                     // The capitals fold to the key taken by the entry before, and
                                     // the offset 7 leads to the payload "2". Reading "1" below
                                     // therefore proves which entry was kept.
                                     entry(c, "SAME", 7, 1);
                                   },
                                   [](EbmlContext& c) {
                                     payload(c, "1");
                                     payload(c, "2");
                                   }),
                          false);
  ASSERT_NE(duplicate.package, nullptr);
  EXPECT_EQ(resource(*duplicate.package, u"same"), "1");

  // A payload element without a payload: loaded, empty, still terminated.
  OpenedPackage childless(u"", handMadePackage([](EbmlContext& c) { entry(c, "empty", 0, 0); },
                                               [](EbmlContext& c) { payload(c, "", false); }),
                          false);
  ASSERT_NE(childless.package, nullptr);
  EXPECT_EQ(resource(*childless.package, u"empty"), "");

  // An offset that misses the payload element: no bytes, no crash.
  OpenedPackage misplaced(u"", handMadePackage([](EbmlContext& c) { entry(c, "off", 1, 1); },
                                               [](EbmlContext& c) { payload(c, "x"); }),
                          false);
  ASSERT_NE(misplaced.package, nullptr);
  // Offset 1 lands inside the first payload element, where no element of that kind begins.
  EXPECT_EQ(resource(*misplaced.package, u"off"), "<none>");
  OpenedPackage outside(u"", handMadePackage([](EbmlContext& c) { entry(c, "far", 1 << 30, 1); },
                                             [](EbmlContext& c) { payload(c, "x"); }),
                        false);
  // The offset lies far beyond the end of the document, yet the package opens: a bad offset costs
  // that one resource, not the whole package.
  ASSERT_NE(outside.package, nullptr);
  EXPECT_EQ(resource(*outside.package, u"far"), "<none>");
}

TEST(PackageReader, DecompressionBombIsRefused) {
  // 2 MB of zeros compress to a few dozen bytes; the entry claims 4 GiB.
  std::string zeros(2 << 20, '\0');
  size_t length = zeros.size();
  // One byte more than the data, as with the other buffers handed to the bzip functions. Memory
  // from trackedMalloc goes back through trackedFree.
  auto* buffer = static_cast<uint8_t*>(trackedMalloc(length + 1, "test"));
  std::copy(zeros.begin(), zeros.end(), buffer);
  // Buffer and length are both input and result: after the call they describe the compressed
  // bytes, which are copied to a string before the buffer is freed.
  ASSERT_EQ(bzipCompress(buffer, length, 9), 0);
  std::string compressed(reinterpret_cast<char*>(buffer), length);
  trackedFree(buffer, "test");

  // The claimed size is 4294967296 bytes while the payload unpacks to 2097152, so the two cannot
  // agree and the resource is refused.
  OpenedPackage bomb(u"", handMadePackage([](EbmlContext& c) { entry(c, "bomb", 0, int64_t{1} << 32, true); },
                                          [&](EbmlContext& c) { payload(c, compressed); }),
                     false);
  ASSERT_NE(bomb.package, nullptr);
  EXPECT_EQ(resource(*bomb.package, u"bomb"), "<none>");
  // The same payload with its true size. It shows that the refusal above came from the claimed
  // size and not from damaged data.
  OpenedPackage honest(u"", handMadePackage([&](EbmlContext& c) { entry(c, "zeros", 0, static_cast<int64_t>(zeros.size()), true); },
                                            [&](EbmlContext& c) { payload(c, compressed); }),
                       false);
  EXPECT_EQ(resource(*honest.package, u"zeros"), zeros) << "exactly the expected size decompresses";
}

TEST(PackageReader, DamagedDocumentsDoNotOpen) {
  const std::string truncated = handMadePackage([](EbmlContext& c) { entry(c, "a", 0, 1); },
                                                [](EbmlContext& c) { payload(c, "x"); });
  const size_t manifestEnd = truncated.size() - 12;  // the data block is 5 + 7 bytes
  // Tries each proper prefix of the document. The loop starts at 1 because a cut at 0 leaves an
  // empty document, which is valid and has its own check below.
  for (size_t cut = 1; cut < truncated.size(); ++cut) {
    if (cut == manifestEnd) continue;  // a manifest alone is a whole document
    OpenedPackage opened(u"", truncated.substr(0, cut), false);
    EXPECT_EQ(opened.package, nullptr) << "cut at " << cut;
  }
  OpenedPackage empty(u"", std::string(), false);
  EXPECT_NE(empty.package, nullptr) << "an empty document is an empty package";
}

TEST(PackageMount, PrefixedNamesAreConfined) {
  const std::string document = handMadePackage(
      [](EbmlContext& c) {
        // The offsets 0, 7, 14 and 21 are the starts of the four payload elements, 7 bytes each,
        // so every entry points at real data and only its name can decide its fate.
        entry(c, "../outside.txt", 0, 1);
        entry(c, "/etc/passwd", 7, 1);
        entry(c, "a/./b/../c.txt", 14, 1);
        entry(c, "c:\\x.txt", 21, 1);
      },
      [](EbmlContext& c) {
        for (const char* body : {"1", "2", "3", "4"}) payload(c, body);
      });
  OpenedPackage mounted(u"dir/pack.qvx", document, true);
  ASSERT_NE(mounted.package, nullptr);
  // Only the third name survives: a/./b/../c.txt collapses to a/c.txt and gets the package path in
  // front. The names that climb out, start at the root or name a drive are left out.
  EXPECT_EQ(mounted.package->manifestKeys(), std::vector<std::u16string>{u"dir/pack.qvx/a/c.txt"});
  std::vector<uint8_t> bytes;
  int64_t stamp = 0;
  // 0 means found. The lookup folds case and backslashes over the whole name, the package path
  // included.
  EXPECT_EQ(findPackageResource(u"DIR\\Pack.QVX\\A\\C.TXT", bytes, stamp), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end() - 1), "3");
  // The entry carries no time, which is reported as -1; the 0 set before the call shows that the
  // value was written.
  EXPECT_EQ(stamp, -1);
  EXPECT_NE(findPackageResource(u"dir/outside.txt", bytes, stamp), 0);

  // The same document without the prefix keeps all four names, so confinement belongs to prefixed
  // mounting and not to reading the manifest.
  OpenedPackage trusted(u"start.qvx", document, false);
  ASSERT_NE(trusted.package, nullptr);
  EXPECT_EQ(trusted.package->manifestKeys().size(), 4u) << "the start package's names are its own business";
}

TEST(PackageMount, LastMountedWinsAndReopeningSharesOnePackage) {
  auto make = [](const char* body) {
    return handMadePackage([](EbmlContext& c) { entry(c, "shared.txt", 0, 1); },
                           [&](EbmlContext& c) { payload(c, body); });
  };
  // Mounts are process-wide and other tests may have left some behind, so only the difference to
  // this count is compared.
  size_t before = mountedPackageCount();
  OpenedPackage first(u"first.qvx", make("1"), false);
  OpenedPackage second(u"second.qvx", make("2"), false);
  std::vector<uint8_t> bytes;
  int64_t stamp = 0;
  ASSERT_EQ(findPackageResource(u"shared.txt", bytes, stamp), 0);
  EXPECT_EQ(bytes[0], '2') << "the package mounted last answers";

  // The path alone decides: it is already mounted, so a document that could not be opened does no
  // harm. This open counts as a further hold, since `again` and `first` each release the package
  // at the end.
  OpenedPackage again(u"first.qvx", "not a package at all", false);
  EXPECT_EQ(again.package, first.package) << "the mounted package is returned; the bytes are not read";
  // The hold and the release cancel out, so the package must still be mounted for its earlier
  // holders.
  holdPackage(first.package);
  releasePackage(first.package);
  EXPECT_EQ(mountedPackageCount(), before + 2) << "a holder's release leaves the others' package mounted";
}

// The tool from the bzip2 package, as an outside check of libbz2's use.
bool haveBzip2Tool() { return std::system("bzip2 --help >/dev/null 2>&1") == 0; }

TEST(Bzip, AgreesWithTheBzip2Tool) {
  if (!haveBzip2Tool()) {
    // A build with CI set fails without the tool, so the comparison cannot drop out there
    // unnoticed. Elsewhere the test is only skipped.
    if (std::getenv("CI") != nullptr) FAIL() << "the bzip2 tool is missing (scripts/setup.sh installs it)";
    GTEST_SKIP() << "the bzip2 tool is missing";
  }
  test::TempDir dir;
  std::string text;
  // The numbers jump about (0, 919, 838 for the first three lines) while the words repeat, so the
  // text compresses well without being uniform.
  for (int line = 0; line < 400; ++line) text += "line " + std::to_string(line * 7919 % 1000) + " of the sample\n";

  Qvx package(wide(dir.file("b.qvx")));
  package.addPackageResource(kResourceCompressed, u"t.txt", bytesOf(text), text.size(), 0);
  test::CheckedPackage checked = test::PackageChecker(writeAndCheck(package)).check();
  ASSERT_EQ(checked.entries.size(), 1u);
  ASSERT_TRUE(checked.entries[0].compressed);
  // The stored payload is a whole bzip2 stream with nothing around it, so it can be saved as a
  // .bz2 file unchanged.
  test::writeFile(dir.file("ours.bz2"), checked.entries[0].payload);
  ASSERT_EQ(std::system(("bzip2 -dc '" + dir.file("ours.bz2") + "' > '" + dir.file("ours.out") + "'").c_str()), 0);
  EXPECT_EQ(test::readFile(dir.file("ours.out")), text) << "the tool reads what we compress";

  test::writeFile(dir.file("tool.txt"), text);
  // -k keeps tool.txt; the result appears beside it as tool.txt.bz2.
  ASSERT_EQ(std::system(("bzip2 -9 -k '" + dir.file("tool.txt") + "'").c_str()), 0);
  std::string theirs = test::readFile(dir.file("tool.txt.bz2"));
  size_t length = theirs.size();
  auto* buffer = static_cast<uint8_t*>(trackedMalloc(length + 1, "test"));
  std::copy(theirs.begin(), theirs.end(), buffer);
  // The last argument is the size the result should have, here known from the input text. On
  // success buffer and length describe the unpacked bytes.
  ASSERT_EQ(bzipDecompress(buffer, length, text.size()), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), text) << "we read what the tool compresses";
  EXPECT_EQ(buffer[length], 0);
  trackedFree(buffer, "test");
}

TEST(PackageRewrite, KeepsPayloadsAndStoresUnprefixedNames) {
  test::TempDir dir;
  const std::string path = dir.file("re.qvx");
  {
    // The inner scope ends the life of the writing package before the file is opened again, so
    // what follows depends on the file alone.
    Qvx original(wide(path));
    std::string text(2000, 'r');
    original.addPackageResource(kResourceCompressed, u"keep/me.txt", bytesOf(text), text.size(), 0);
    original.addPackageResource(0, u"drop.txt", bytesOf(std::string("drop")), 4, 0);
    writeAndCheck(original);
  }
  std::string bytes = test::readFile(path);
  Qvx* opened = openPackage(wide(path), bytesOf(bytes), bytes.size(), true);
  ASSERT_NE(opened, nullptr);
  const std::u16string prefix = toLowerPath(wide(path)) + u"/";
  // Keys come back in sorted order, not in the order of adding: drop.txt was added second and is
  // listed first.
  EXPECT_EQ(opened->manifestKeys(), (std::vector<std::u16string>{prefix + u"drop.txt", prefix + u"keep/me.txt"}));
  // Changes to a prefixed package use names without the prefix, although its keys carry it.
  opened->removePackageResource(u"drop.txt");
  opened->addPackageResource(0, u"new.txt", bytesOf(std::string("new")), 3, 0);
  // Writes over the file the package was opened from, so keep/me.txt must come through with its
  // content although it was not added again.
  ASSERT_TRUE(opened->writePackage());

  test::CheckedPackage checked = test::PackageChecker(test::readFile(path)).check();
  EXPECT_TRUE(checked.problems.empty());
  ASSERT_EQ(checked.entries.size(), 2u);
  EXPECT_EQ(checked.entries[0].name, "keep/me.txt") << "stored without the mount prefix";
  EXPECT_EQ(checked.entries[0].bytes, std::string(2000, 'r')) << "the payload read from the old file is kept";
  EXPECT_EQ(checked.entries[1].name, "new.txt");
  // openPackage was called directly here, so the release that OpenedPackage would make is done by
  // hand.
  releasePackage(opened);
}

TEST(PackageNames, ConfineCollapsesAndRefuses) {
  struct Row {
    const char16_t* name;
    const char16_t* confined;
  };
  // An empty result means refused or nothing left. In a/../../b the first .. returns to the root
  // and the second would go above it, so the whole name is refused; a/../b.txt only reaches the
  // root and gives b.txt.
  const Row rows[] = {
      {u"a/b.txt", u"a/b.txt"},   {u"./a//b.txt", u"a/b.txt"}, {u"a/../b.txt", u"b.txt"},
      {u"../b.txt", u""},         {u"a/../../b", u""},         {u"/abs", u""},
      {u"//server/share", u""},   {u"c:/x", u""},              {u".", u""},
      {u"", u""},
  };
  for (const Row& row : rows) EXPECT_EQ(confineResourceName(row.name), row.confined) << narrow(row.name);
}

}  // namespace
}  // namespace quarix
