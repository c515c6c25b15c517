/*
 * Checks path handling in two groups: the PathText tests work on strings alone, while the
 * PathSystem tests ask about or change real files and directories. The functions under test mainly
 * take UTF-16 paths and the system calls made here take bytes, so wide and narrow convert between
 * the two. Tests that need files create them below a TempDir, and the two that depend on the
 * current directory enter it through a WorkingDirectory, which goes back at the end. Checks that
 * differ only in their data sit in tables whose last column explains a failure.
 */
#include "support/paths.h"
#include "support/url.h"

#include <climits>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../common/temp_dir.h"
#include "support/log.h"

namespace quarix {
namespace {

using test::TempDir;

std::u16string wide(const std::string& text) { return detail::pathFromUtf8(text); }
std::string narrow(std::u16string_view text) { return detail::pathToUtf8(text); }

struct TextCase {
  std::u16string_view input;
  std::u16string_view expected;
  const char* why;
};

TEST(PathText, SeparatorConversions) {
  const TextCase forward[] = {
      {u"a\\b\\c", u"a/b/c", "every backslash"},
      {u"\\\\server\\share\\x", u"\\\\server/share/x", "a UNC prefix keeps its two backslashes"},
      {u"\\lead", u"/lead", "one leading backslash is no UNC prefix"},
      {u"a/b", u"a/b", "already forward"},
      {u"", u"", "empty"},
  };
  for (const TextCase& row : forward) EXPECT_EQ(toForwardSlashes(row.input), row.expected) << row.why;

  // In this direction there is no special prefix: each slash turns into a backslash and the one
  // already there stays.
  EXPECT_EQ(toBackslashes(u"/a/b\\c/"), u"\\a\\b\\c\\");

  const TextCase forStat[] = {
      {u"/", u"/", "the root stays the root"},
      {u"dir/", u"dir", "one trailing slash goes"},
      {u"dir//", u"dir/", "only one"},
      {u"a\\b\\", u"a/b", "converted first"},
      {u"file", u"file", "nothing to strip"},
  };
  for (const TextCase& row : forStat) EXPECT_EQ(pathForStat(row.input), row.expected) << row.why;
}

TEST(PathText, DirNameAndBaseName) {
  struct Row {
    std::u16string_view path;
    std::u16string_view dir;
    std::u16string_view base;
    const char* why;
  };
  // Only '/' splits, and a slash at the very start does not split when it is the only one. So
  // /file.txt has the directory "." and keeps its slash in the base name, unlike the POSIX dirname
  // and basename, which give "/" and "file.txt". Joining dir and base with a slash therefore does
  // not always give the path back.
  const Row rows[] = {
      {u"file.txt", u".", u"file.txt", "no slash"},
      {u"/file.txt", u".", u"/file.txt", "the only slash is the first character"},
      {u"a/b/c.txt", u"a/b", u"c.txt", "last slash splits"},
      {u"/a/b", u"/a", u"b", "absolute"},
      {u"a/", u"a", u"", "trailing slash"},
      {u"a\\b", u".", u"a\\b", "backslashes do not separate"},
      {u"", u".", u"", "empty"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(dirName(row.path), row.dir) << row.why;
    EXPECT_EQ(baseName(row.path), row.base) << row.why;
  }
}

TEST(PathText, FileExtensionPointsIntoThePath) {
  struct Row {
    std::u16string path;
    std::u16string_view expected;  // empty: null
    const char* why;
  };
  const Row rows[] = {
      {u"a/b.tar.gz", u".gz", "the last dot"},
      {u"dir.d/file", u"", "a slash follows the last dot"},
      {u"noext", u"", "no dot"},
      {u"", u"", "empty"},
      {u"a/.hidden", u".hidden", "a leading dot is an extension"},
      {u"file.", u".", "a trailing dot"},
  };
  for (const Row& row : rows) {
    const char16_t* extension = fileExtension(row.path);
    if (row.expected.empty()) {
      EXPECT_EQ(extension, nullptr) << row.why;
      continue;
    }
    // Ends the test on null, because building a string_view from a null pointer in the next check
    // would be undefined.
    ASSERT_NE(extension, nullptr) << row.why;
    EXPECT_EQ(std::u16string_view(extension), row.expected) << row.why;
    // Compares addresses, not text: the result must point at the last dot inside the caller's own
    // string, index 7 in a/b.tar.gz. It is therefore valid only as long as that string is alive
    // and unchanged.
    EXPECT_EQ(extension, row.path.c_str() + row.path.rfind(u'.')) << row.why;
  }
  EXPECT_EQ(fileExtension(static_cast<const char16_t*>(nullptr)), nullptr);
}

TEST(PathText, IsUrl) {
  struct Row {
    std::string_view name;
    bool expected;
    const char* why;
  };
  const Row rows[] = {
      {"http://host/x", true, "http"},
      {"https://host/x", true, "https"},
      {"ftp://host/x", true, "ftp"},
      {"file:///tmp/x", true, "the standard file URL"},
      {"file:://anything", true, "the two-colon form"},
      {"HTTP://host/x", false, "prefixes are case-sensitive"},
      {"file:/tmp/x", false, "one slash"},
      {"http:/", false, "shorter than a prefix"},
      {"/tmp/http://x", false, "only at the start"},
      {"", false, "empty"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(isUrl(row.name), row.expected) << row.why;
    // The same row also goes through the UTF-16 overload, so the two cannot drift apart. The
    // explicit std::string is needed because a string_view does not convert to one by itself.
    EXPECT_EQ(isUrl(wide(std::string(row.name))), row.expected) << row.why << " (wide)";
  }
}

TEST(PathText, LowerCaseFoldsAsciiOnly) {
  EXPECT_EQ(toLowerPath(u"ABC/Def.PNG"), u"abc/def.png");
  // The letters U+00C4 and U+0130 must come through unchanged while the ASCII letters around them
  // are folded.
  EXPECT_EQ(toLowerPath(u"\u00C4RGER/\u0130x"), u"\u00C4rger/\u0130x");
}

TEST(PathText, MatchWildcard) {
  struct Row {
    std::u16string_view pattern;
    std::u16string_view name;
    bool expected;
    const char* why;
  };
  const Row rows[] = {
      {u"img/*.png", u"img/Photo.PNG", true, "ASCII case is ignored"},
      {u"img/?.png", u"img/.png", false, "'?' needs a character"},
      {u"img/?png", u"img/.png", false, "'?' does not match '.'"},
      {u"img/?.png", u"img/a.png", true, "'?' matches one character"},
      {u"img/*.png", u"other/x.png", false, "different directories"},
      {u"IMG/*.png", u"img/x.png", false, "directories compare exactly"},
      {u"*", u"anything.at.all", true, "a lone star"},
      {u"a*b*c", u"aXbYbZc", true, "backtracking to the last star"},
      {u"a*b", u"aXbY", false, "text after the last match"},
      {u"*.*", u"noext", false, "the dot is required"},
      {u"x**", u"x", true, "stars left at the end"},
      {u"?", u"", false, "nothing to match"},
      {u"", u"", true, "both empty"},
      {u"\u00C4*", u"\u00E4x", false, "non-ASCII letters are not folded"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(matchWildcard(row.pattern, row.name), row.expected)
        << narrow(row.pattern) << " ~ " << narrow(row.name) << ": " << row.why;
  }
}

TEST(PathText, Utf8BoundaryConversion) {
  // The sample covers each UTF-8 length: D takes one byte, U+00E9 two, U+4E2D three and U+1F600
  // four. The last one is also a surrogate pair in UTF-16, so the round trip has to join and split
  // it correctly.
  const std::u16string text = u"D\u00e9j\u00e0/\U0001F600/\u4E2D";
  EXPECT_EQ(detail::pathFromUtf8(detail::pathToUtf8(text)), text);
  // The literal is written in two parts because b is a hex digit: in one piece, \xff and the b
  // would be read as a single, longer escape.
  EXPECT_EQ(detail::pathFromUtf8("a\xff" "b"), u"a\uFFFDb");
  // These two bytes are an overlong spelling of '/'. Decoding them to a slash would make a
  // separator appear in a name that had none, so each byte becomes a replacement character.
  EXPECT_EQ(detail::pathFromUtf8("\xc0\xaf"), u"\uFFFD\uFFFD") << "overlong";
  EXPECT_EQ(detail::pathToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD") << "lone surrogate";
}

// Runs in the current directory of the temporary folder and restores the old one.
class WorkingDirectory {
public:
  // The old directory has to be read before chdir, or the destructor would have nothing to return
  // to. If it cannot be read, the root takes its place.
  explicit WorkingDirectory(const std::string& path) {
    char buffer[PATH_MAX];
    saved_ = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
    EXPECT_EQ(::chdir(path.c_str()), 0);
  }
  // Also runs when an ASSERT leaves the test early, so later tests do not start in the wrong
  // directory.
  ~WorkingDirectory() { EXPECT_EQ(::chdir(saved_.c_str()), 0); }

private:
  std::string saved_;
};

std::string currentDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST(PathSystem, FullPathResolvesAgainstTheCurrentDirectory) {
  TempDir temp;
  // Declared after temp and so destroyed before it: the process has left the folder by the time
  // the TempDir goes away.
  WorkingDirectory inside(temp.path());
  // Asks the system instead of using temp.path(), because getcwd gives the path with symbolic
  // links resolved and the two spellings may differ.
  const std::string cwd = currentDirectory();
  struct Row {
    std::u16string_view path;
    std::string expected;
    const char* why;
  };
  // The test creates none of these names, so resolving must not require them to exist: a/b/../c
  // loses b and gives a/c below the current directory.
  const Row rows[] = {
      {u"a/b/../c", cwd + "/a/c", "relative, with '..'"},
      {u"./x", cwd + "/x", "'.' dropped"},
      {u"dir/", cwd + "/dir/", "a trailing slash is kept"},
      {u"a\\b", cwd + "/a/b", "backslashes separate"},
      {u"/x/./y//z", "/x/y/z", "absolute, doubled slash"},
      {u"/../..", "/", "nothing above the root"},
      {u"/", "/", "the root"},
  };
  for (const Row& row : rows) EXPECT_EQ(narrow(fullPath(row.path)), row.expected) << row.why;
}

TEST(PathSystem, FullPathOfNothingLogsAndGivesEmpty) {
  TempDir temp;
  // Sends the log to a file in the temporary folder so the warning can be read back. The setting
  // is not tied to the life of that folder, so it is replaced before the test ends.
  setLogFilePath(temp.file("log.txt"));
  EXPECT_EQ(fullPath(u""), u"");
  setLogFilePath("");
  EXPECT_EQ(test::readFile(temp.file("log.txt")), "warning: conversion to a fullpath failed.\n");
}

TEST(PathSystem, FileTypeTests) {
  TempDir temp;
  ASSERT_EQ(::mkdir(temp.file("dir").c_str(), 0755), 0);
  // The rights of both files are set with chmod afterwards, because chmod, unlike the mode given
  // when a file is created, is not reduced by the umask.
  test::writeFile(temp.file("plain.txt"), "x");
  ::chmod(temp.file("plain.txt").c_str(), 0644);
  test::writeFile(temp.file("tool.sh"), "#!/bin/sh\n");
  ::chmod(temp.file("tool.sh").c_str(), 0755);

  struct Row {
    std::string path;
    bool directory, regular, executable, readable;
    const char* why;
  };
  // For a directory the execute right means permission to enter it, which is why directories count
  // as executable here.
  const Row rows[] = {
      {temp.file("dir"), true, false, true, true, "a directory"},
      {temp.file("dir") + "/", true, false, true, true, "a directory with a trailing slash"},
      {"/", true, false, true, true, "the root"},
      {temp.file("plain.txt"), false, true, false, true, "a regular file"},
      {temp.file("tool.sh"), false, true, true, true, "an executable file"},
      {temp.file("missing"), false, false, false, false, "nothing there"},
      {"", false, false, false, false, "empty"},
  };
  for (const Row& row : rows) {
    const std::u16string path = wide(row.path);
    EXPECT_EQ(isDirectory(path), row.directory) << row.why;
    EXPECT_EQ(isRegularFile(path), row.regular) << row.why;
    EXPECT_EQ(isExecutable(path), row.executable) << row.why;
    EXPECT_EQ(isReadable(path), row.readable) << row.why;
  }
  EXPECT_TRUE(isWritable(wide(temp.file("plain.txt"))));
  // A missing file is not writable, even though its folder would allow creating it.
  EXPECT_FALSE(isWritable(wide(temp.file("missing"))));
}

// Access rights mean nothing to root: the checks run in a child process
// that has given up its privileges. The child's exit status counts failures.
TEST(PathSystem, UnreadablePathsAnswerFalse) {
  // The folder itself is opened to other users, so that a refusal comes from locked.txt or closed
  // and not from the way there.
  TempDir temp;
  ::chmod(temp.path().c_str(), 0755);
  test::writeFile(temp.file("locked.txt"), "secret");
  ASSERT_EQ(::chmod(temp.file("locked.txt").c_str(), 0000), 0);
  ASSERT_EQ(::mkdir(temp.file("closed").c_str(), 0700), 0);
  test::writeFile(temp.file("closed/inner.txt"), "x");

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child has to leave through _exit. Returning from here would run temp's destructor in the
  // child and then carry on with the test program a second time.
  if (child == 0) {
    // The group is changed first, because after setuid the process would no longer have the right
    // to do it. The status 100 cannot be mistaken for a count, since the seven checks add up to 7
    // at most.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    int failures = 0;
    const std::u16string locked = wide(temp.file("locked.txt"));
    const std::u16string inner = wide(temp.file("closed/inner.txt"));
    // The only negated check: reading a file's status needs no right on the file itself, so true
    // is expected here and false from the six others.
    failures += !isRegularFile(locked);  // its status is still visible
    failures += isReadable(locked);
    failures += isWritable(locked);
    failures += isExecutable(locked);
    failures += isRegularFile(inner);    // behind a folder we may not enter
    failures += isReadable(inner);
    failures += makeDirectories(wide(temp.file("closed/sub")));
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only for a child that ended by exiting, so one killed by a signal
  // must stop the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks in the unprivileged child (100: could not drop root)";
}

TEST(PathSystem, MakeParentDirectories) {
  TempDir temp;
  const std::string root = temp.path();
  EXPECT_TRUE(makeParentDirectories(wide(root + "/a/b/c")));
  EXPECT_TRUE(isDirectory(wide(root + "/a/b")));
  EXPECT_FALSE(isDirectory(wide(root + "/a/b/c"))) << "the last component is never created";
  EXPECT_TRUE(makeParentDirectories(wide(root + "/a/b/c"))) << "existing directories are fine";

  test::writeFile(root + "/file", "x");
  EXPECT_FALSE(makeParentDirectories(wide(root + "/file/x/y"))) << "a file blocks the way";
  // An empty path counts as success here, while makeDirectories refuses one.
  EXPECT_TRUE(makeParentDirectories(u"")) << "nothing to create";
}

TEST(PathSystem, MakeDirectories) {
  TempDir temp;
  const std::string root = temp.path();
  test::writeFile(root + "/file", "x");
  struct Row {
    std::string path;
    bool expected;
    const char* why;
  };
  // The rows run in order in the same folder. The second one depends on what the first has
  // created, so moving it would change what it tests.
  const Row rows[] = {
      {root + "/x/y/z", true, "the whole chain"},
      {root + "/x/y/z", true, "again: it exists"},
      {root + "/t/", true, "a trailing slash"},
      {root + "/file", false, "a file of that name is no directory"},
      {root + "/file/sub", false, "a parent is a file"},
      {"", false, "empty"},
  };
  for (const Row& row : rows) EXPECT_EQ(makeDirectories(wide(row.path)), row.expected) << row.why;
  EXPECT_TRUE(isDirectory(wide(root + "/x/y/z")));
}

TEST(PathSystem, SetCurrentDirectory) {
  TempDir temp;
  ASSERT_EQ(::mkdir(temp.file("sub").c_str(), 0755), 0);
  WorkingDirectory restore(temp.path());
  const std::string cwd = currentDirectory();
  EXPECT_EQ(setCurrentDirectory(u"sub\\"), 0) << "backslashes and a trailing separator are accepted";
  EXPECT_EQ(currentDirectory(), cwd + "/sub");
  EXPECT_EQ(setCurrentDirectory(wide(cwd + "/missing")), -1);
  EXPECT_EQ(setCurrentDirectory(u""), -1);
  EXPECT_EQ(currentDirectory(), cwd + "/sub") << "a failure leaves the directory alone";
}

TEST(PathSystem, ShortPathAndVolumeProbe) {
  // The path comes back as it was, with its space and long names, and it does not have to exist.
  EXPECT_EQ(shortPath(u"/some/long name/file.txt"), u"/some/long name/file.txt");
  EXPECT_TRUE(probeVolume("/"));
  EXPECT_FALSE(probeVolume("/no/such/volume/here"));
  // The root of a Windows drive names no volume here.
  EXPECT_FALSE(probeVolume("C:\\"));
  EXPECT_FALSE(probeVolume(""));
}

}  // namespace
}  // namespace quarix
