// The http class against tests/net/http_fixture.py on 127.0.0.1: the
// synchronous requests and their outcomes, the file fetch, the forms and
// the upload, then the asynchronous requests with their events driven
// turn by turn, stop, and the system proxy.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/frame_pump.h"
#include "host/layer_messaging.h"
#include "objects/messaging/http_object.h"
#include "net/loopback_server.h"

namespace quarix::test {
namespace {

// Runs small scripts that use the http class against a local server and judges them by what they
// print. A test prepares files in the scratch folder, loads its script with run, lets turnUntil
// drive frames until a marker appears, and then searches the returned log and inspects the files.
// In the printed states 2 is success, 3 is a demand for authentication and 4 is an error.
// Asynchronous requests report through script events, which need those turns to arrive.
class HttpObjectTest : public ::testing::Test {
protected:
  void SetUp() override { installLayerMessaging(); }

  // Loads the script with URL standing for the fixture's address and WORK
  // for a scratch folder.
  bool run(const std::string& body) {
    const std::string source = withPlaceholders(
        body, {{"URL", "\"http://127.0.0.1:" + std::to_string(server.port())}, {"WORK", "\"" + work.path()}});
    // A script that does not load is not started; callers wrap run in ASSERT_TRUE so that they do
    // not go on to wait for a marker.
    if (!pump.load(source)) return false;
    pump.start();
    return true;
  }

  // Returns the log to search. Choose a marker that the script prints last, or later lines may not
  // be there yet.
  std::string turnUntil(const std::string& marker, int seconds = 10) { return pump.turnUntilPrinted(marker, seconds); }

  TempDir work;
  // Needs the path of work, so work must be declared first. Destruction runs in reverse, so the
  // server goes before its folder and the pump before the server.
  LoopbackServer server{work.path(), "http_fixture.py"};
  FramePump pump;
};

TEST_F(HttpObjectTest, SynchronousOutcomesFollowTheStatusAndResultRules) {
  QUARIX_REQUIRE_SERVER(server);
  // One object makes all the requests in turn, so each line also shows that the state and result
  // of the request before it were replaced.
  ASSERT_TRUE(run("INSTANCE http h\nEND\n"
                  "PRINTLN h.get(URL/text\"), \" \", h.state, \" \", h.result\n"
                  "h.get(URL/json\")\nPRINTLN h.state, \" \", h.result\n"
                  "h.get(URL/binary\")\nPRINTLN h.state, \" \", length(h.result) == 0\n"
                  "h.get(URL/missing\")\nPRINTLN h.state, \" \", h.result\n"
                  "h.get(URL/not-modified\")\nPRINTLN h.state\n"
                  "h.get(URL/status/500\")\nPRINTLN h.state, \" \", h.result\n"
                  "h.get(URL/status/407\")\nPRINTLN h.state == http.authentication_required\n"
                  "PRINTLN h.get(\"http://127.0.0.1:1/\"), \" \", h.state\n"
                  "PRINTLN \"lengths \", h.get_length(URL/text\"), \" \", h.get_length(URL/nolength\"), \" \", "
                  "h.get_length(URL/missing\"), \" \", h.state\n"
                  "PRINTLN \"test_file \", h.test_file(URL/text\", \"x\"), \" \", h.state, \" \", h.test_file(URL/missing\", \"x\")\n"
                  "PRINTLN h.url, \" \", h.filename\n"));
  // The marker comes from the final line, which prints h.url and h.filename: the last test_file
  // call left them ending in "/missing" and "x".
  const std::string log = turnUntil("missing x");
  EXPECT_NE(log.find("1 2 hello text €\n"), std::string::npos) << log;
  EXPECT_NE(log.find("2 {\"a\": 1}\n"), std::string::npos) << log;
  // The state is 2, and the comparison with length 0 prints 1 for true.
  EXPECT_NE(log.find("2 1\n"), std::string::npos) << "a binary body is no result\n" << log;
  EXPECT_NE(log.find("404: HTTP error."), std::string::npos) << log;
  EXPECT_NE(log.find("4 not here\n"), std::string::npos) << "an error's text body is still the result\n" << log;
  // For a plain get a 304 counts as an error; the file fetch in the next test treats the same
  // answer as success.
  EXPECT_NE(log.find("304: HTTP error."), std::string::npos) << log;
  EXPECT_NE(log.find("4 status body\n"), std::string::npos) << log;
  EXPECT_NE(log.find("407: Proxy Authentication Required."), std::string::npos) << log;
  EXPECT_NE(log.find("HTTP error ("), std::string::npos) << log;
  // The 1 is what get returned and the 4 is the state, so a script has to look at the state to
  // learn of the failure.
  EXPECT_NE(log.find("1 4\n"), std::string::npos) << "an unreachable host still returns true\n" << log;
  // The length is in bytes: "hello text " takes 11 and the euro sign 3 in UTF-8, which makes 14.
  // An answer without a length gives 0, and a failed request gives -1 with state 4.
  EXPECT_NE(log.find("lengths 14 0 -1 4\n"), std::string::npos) << log;
  // The existing resource gives 1 with state 2, the missing one 0.
  EXPECT_NE(log.find("test_file 1 2 0\n"), std::string::npos) << log;
}

TEST_F(HttpObjectTest, FetchedFileGetsFoldersBodyAndTimes) {
  QUARIX_REQUIRE_SERVER(server);
  writeFile(work.file("kept.txt"), "old");
  // The first target needs the folders a and b to be created. The last one names kept.txt, a
  // regular file, as its folder, so it cannot be written.
  ASSERT_TRUE(run("INSTANCE http h\nEND\n"
                  "h.get_file(URL/binary\", WORK/a/b/c.bin\")\nPRINTLN \"file \", h.state\n"
                  "h.get_file(URL/not-modified\", WORK/kept.txt\")\nPRINTLN \"kept \", h.state\n"
                  "h.get_file(URL/missing\", WORK/none.txt\")\nPRINTLN \"missing \", h.state\n"
                  "h.get_file(URL/text\", WORK/kept.txt/under\")\nPRINTLN \"blocked \", h.state\n"));
  const std::string log = turnUntil("blocked");
  EXPECT_NE(log.find("file 2\n"), std::string::npos) << log;
  // An unchanged resource is a success for a file fetch, because the file on disk is already the
  // current one.
  EXPECT_NE(log.find("kept 2\n"), std::string::npos) << log;
  EXPECT_NE(log.find("missing 4\n"), std::string::npos) << log;
  // This is the reason logged for the blocked target, whose state is 4 although the server did
  // answer.
  EXPECT_NE(log.find("Incomplete write."), std::string::npos) << log;
  EXPECT_NE(log.find("blocked 4\n"), std::string::npos) << log;
  struct stat facts {};
  ASSERT_EQ(::stat(work.file("a/b/c.bin").c_str(), &facts), 0);
  // Both times must be this fixed second and not the moment of the fetch.
  EXPECT_EQ(facts.st_mtime, 1445412480);
  EXPECT_EQ(facts.st_atime, 1445412480);
  const std::string body = readFile(work.file("a/b/c.bin"));
  ASSERT_EQ(body.size(), 1024u);
  // Plain char may be signed, in which case byte 255 would compare as -1; the cast keeps the
  // comparison in the range 0 to 255.
  EXPECT_EQ(static_cast<unsigned char>(body[255]), 255);
  EXPECT_EQ(readFile(work.file("kept.txt")), "old") << "a 304 leaves the file alone";
  struct stat none {};
  EXPECT_NE(::stat(work.file("none.txt").c_str(), &none), 0) << "a failed fetch writes no file";
}

// Hostile answers: a Content-Length that no memory holds, one over the
// limit of a body held in memory, a body that never ends. Each request
// fails in "error" with its reason logged, and the object serves the next.
TEST_F(HttpObjectTest, BodiesThatCannotBeHeldFailAndLeaveTheObjectUsable) {
  QUARIX_REQUIRE_SERVER(server);
  writeFile(work.file("up.bin"), "up");
  // The plain text request after all the failures shows that the same object still works. The
  // asynchronous request comes last, because its on_error is the marker that ends the wait.
  ASSERT_TRUE(run("INSTANCE http h\nEND\n"
                  "h.get(URL/huge-length\")\nPRINTLN \"huge \", h.state\n"
                  "PRINTLN \"huge length \", h.get_length(URL/huge-length\"), \" \", h.state\n"
                  "PRINTLN \"loaded \", length(load_string(URL/huge-length\"))\n"
                  "h.get(URL/over-limit\")\nPRINTLN \"over \", h.state\n"
                  "h.get(URL/endless\")\nPRINTLN \"endless \", h.state\n"
                  "h.put_file(URL/endless\", WORK/up.bin\")\nPRINTLN \"put \", h.state\n"
                  "h.get_file(URL/over-limit\", WORK/f.bin\")\nPRINTLN \"file \", h.state\n"
                  "h.get(URL/text\")\nPRINTLN \"after \", h.state, \" \", h.result\n"
                  "h.async = 1\nh.get(URL/huge-length\")\n"
                  "METHOD on_error(http o, STRING text)\nPRINTLN \"on_error \", o.state, \" \", text\nEND\n"));
  // Waits up to 60 seconds instead of 10, since an endless body has to arrive up to the limit
  // before it can be refused.
  const std::string log = turnUntil("on_error ", 60);
  const std::string overLimit = "HTTP error (the body is over the 256 MiB limit of a body held in memory)";
  EXPECT_NE(log.find("huge 4\n"), std::string::npos) << log;
  // Asking for the length alone fails too: -1 and state 4, not the huge number the server
  // announced.
  EXPECT_NE(log.find("huge length -1 4\n"), std::string::npos) << log;
  // load_string hands back an empty string when the body is refused, and the script carries on.
  EXPECT_NE(log.find("loaded 0\n"), std::string::npos) << log;
  // The "info:" prefix tells this line from the "warning:" lines that are counted below.
  EXPECT_NE(log.find("info: " + overLimit + "\n"), std::string::npos) << "the download cache's line\n" << log;
  EXPECT_NE(log.find("over 4\n"), std::string::npos) << log;
  EXPECT_NE(log.find("endless 4\n"), std::string::npos) << log;
  EXPECT_NE(log.find("put 4\n"), std::string::npos) << log;
  EXPECT_NE(log.find("file 4\n"), std::string::npos) << log;
  EXPECT_NE(log.find("after 2 hello text €\n"), std::string::npos) << log;
  // The asynchronous request gives its handler the same reason that the synchronous ones put in
  // the log.
  EXPECT_NE(log.find("on_error 4 " + overLimit + "\n"), std::string::npos) << log;
  // get logs the limit for huge-length (twice), over-limit and endless;
  // the file fetch is bounded by the disk alone and fails as a short body.
  size_t lines = 0;
  // Counts the matches by searching again from one character past the start of the last one.
  for (size_t at = log.find("warning: " + overLimit); at != std::string::npos; at = log.find("warning: " + overLimit, at + 1)) ++lines;
  // Two for huge-length, one for over-limit and one for endless. An exact count also shows that
  // the length query, the upload and the file fetch add no such line.
  EXPECT_EQ(lines, 4u) << log;
  // The limit has to refuse the body before an allocation is attempted and fails.
  EXPECT_EQ(log.find("ran out of memory"), std::string::npos) << log;
}

// A file fetch is bounded by the disk alone: a textual body over the limit
// of one held in memory still reaches its file whole, and is no "result".
TEST_F(HttpObjectTest, AFetchedFileMayOutgrowTheMemoryLimit) {
  QUARIX_REQUIRE_SERVER(server);
  ASSERT_TRUE(run("INSTANCE http h\nEND\n"
                  "h.get_file(URL/big-text\", WORK/big.txt\")\nPRINTLN \"big \", h.state, \" \", length(h.result)\n"));
  const std::string log = turnUntil("big ", 60);
  // State 2 with a result of length 0: the fetch succeeded, but the text was not kept in memory.
  EXPECT_NE(log.find("big 2 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("HTTP: the body is over the 256 MiB held in memory; only its file gets it."), std::string::npos) << log;
  struct stat facts {};
  ASSERT_EQ(::stat(work.file("big.txt").c_str(), &facts), 0);
  // 256 MiB is 4096 blocks of 65536 bytes, so this body is exactly one block over the limit. All
  // of it must be on disk.
  EXPECT_EQ(facts.st_size, 4097 * 65536);
}

// Names in the folder left by a fetch beside its target.
std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> names;
  // Looks at the folder itself and not below it, which is enough for targets that lie directly in
  // the scratch folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".part-") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST_F(HttpObjectTest, AFailedFetchLeavesTheFileItWouldReplaceWhole) {
  QUARIX_REQUIRE_SERVER(server);
  struct Case {
    std::string url;
    int state;
  };
  // The addresses are spelled out here and not left to the URL placeholder, because one case
  // points at another port and the log is searched for the full address.
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  // Covers refused requests, a body that breaks off, and a port where no connection succeeds. The
  // 407 stands apart with state 3, the others end in 4.
  const Case cases[] = {
      {base + "/missing", 4}, {base + "/status/500", 4}, {base + "/status/407", 3},
      {base + "/short", 4},   {"http://127.0.0.1:1/x", 4},
  };
  writeFile(work.file("good.bin"), "old");
  std::string script = "INSTANCE http h\nEND\n";
  for (const Case& row : cases) {
    // The address is fetched and then printed with the state, so each log line names its own case.
    script += "h.get_file(\"" + row.url + "\", WORK/good.bin\")\nPRINTLN \"" + row.url + " \", h.state\n";
  }
  ASSERT_TRUE(run(script + "PRINTLN \"done\"\n"));
  const std::string log = turnUntil("done");
  for (const Case& row : cases) {
    EXPECT_NE(log.find(row.url + " " + std::to_string(row.state) + "\n"), std::string::npos) << row.url << "\n" << log;
  }
  // All the cases aim at this one file, so a single check after the loop shows that none of them
  // touched it.
  EXPECT_EQ(readFile(work.file("good.bin")), "old");
  EXPECT_TRUE(leftovers(work.path()).empty());
}

TEST_F(HttpObjectTest, AFetchReplacesTheFileWholeKeepingModeAndLinks) {
  QUARIX_REQUIRE_SERVER(server);
  writeFile(work.file("good.bin"), "old");
  ::chmod(work.file("good.bin").c_str(), 0640);
  writeFile(work.file("real.bin"), "old");
  // The link target is relative and resolves in the link's own folder.
  ASSERT_EQ(::symlink("real.bin", work.file("link.bin").c_str()), 0);
  writeFile(work.file("empty.bin"), "old");
  // File names are commonly limited to 255 bytes. At 250 the name itself fits, but adding even
  // ".part-" would give 256, so the temporary name cannot simply be the full name with a suffix.
  const std::string longName(250, 'n');
  ASSERT_TRUE(run("INSTANCE http h\nEND\n"
                  "h.get_file(URL/binary\", WORK/" + longName + "\")\nPRINTLN \"long name \", h.state\n"
                  "h.get_file(URL/binary\", WORK/good.bin\")\nPRINTLN \"binary \", h.state, \" \", length(h.result) == 0\n"
                  "h.get_file(URL/binary\", WORK/link.bin\")\nPRINTLN \"link \", h.state\n"
                  "h.get_file(URL/text\", WORK/t.txt\")\nPRINTLN \"text \", h.state, \" \", h.result\n"
                  "h.get_file(URL/empty\", WORK/empty.bin\")\nPRINTLN \"empty \", h.state\n"));
  const std::string log = turnUntil("empty ");
  EXPECT_NE(log.find("binary 2 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("link 2\n"), std::string::npos) << log;
  EXPECT_NE(log.find("long name 2\n"), std::string::npos) << "the temporary name must fit too\n" << log;
  EXPECT_NE(log.find("text 2 hello text €\n"), std::string::npos) << "a textual body is still the result\n" << log;
  EXPECT_NE(log.find("empty 2\n"), std::string::npos) << log;
  EXPECT_EQ(readFile(work.file("good.bin")).size(), 1024u);
  struct stat facts {};
  ASSERT_EQ(::stat(work.file("good.bin").c_str(), &facts), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(facts.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
  EXPECT_EQ(facts.st_mtime, 1445412480);
  // lstat looks at the link itself; stat would follow it and could not tell whether the link had
  // been replaced by a file.
  ASSERT_EQ(::lstat(work.file("link.bin").c_str(), &facts), 0);
  EXPECT_TRUE(S_ISLNK(facts.st_mode)) << "a link is written through, not replaced";
  EXPECT_EQ(readFile(work.file("real.bin")).size(), 1024u);
  EXPECT_EQ(readFile(work.file("t.txt")), "hello text €");
  ASSERT_EQ(::stat(work.file("empty.bin").c_str(), &facts), 0);
  // An empty body is still a complete answer, so the three old bytes must be gone.
  EXPECT_EQ(facts.st_size, 0);
  EXPECT_TRUE(leftovers(work.path()).empty());
}

TEST_F(HttpObjectTest, AStoppedFetchLeavesTheOldFile) {
  QUARIX_REQUIRE_SERVER(server);
  writeFile(work.file("good.bin"), "old");
  // The asked flag makes the handler stop the request once, even if more progress events arrive
  // afterwards. At 2000 bytes, two blocks of the 200 are in, so part of the body exists when the
  // stop comes.
  ASSERT_TRUE(run("INSTANCE http h\nEND\nh.async = 1\n"
                  "h.get_file(URL/slow?blocks=200&ms=50\", WORK/good.bin\")\nINT asked = 0\n"
                  "METHOD on_progress(http o, INT done, INT total)\nIF done >= 2000 && asked == 0\n"
                  "asked = 1\no.stop()\nEND IF\nEND\n"
                  "METHOD on_error(http o, STRING text)\nPRINTLN \"on_error \", o.state\nEND\n"));
  const std::string log = turnUntil("on_error ", 8);
  EXPECT_NE(log.find("on_error 4"), std::string::npos) << log;
  // The part already received must not reach the target, and the next check wants its temporary
  // file removed as well.
  EXPECT_EQ(readFile(work.file("good.bin")), "old");
  EXPECT_TRUE(leftovers(work.path()).empty());
}

TEST_F(HttpObjectTest, FormsAndUploadsReachTheServerWhole) {
  QUARIX_REQUIRE_SERVER(server);
  // The explicit count of 9 is needed because the data begins with a zero byte; without it the
  // string would end there and be empty. Two leading bytes, six letters and one final byte make
  // the nine.
  writeFile(work.file("up.bin"), std::string("\x00\x01upload\xff", 9));
  // The order matters: the additional data is printed and posted while it is set, then cleared, so
  // the form and the uploads that follow go out without it.
  ASSERT_TRUE(run("INSTANCE http h\nEND\n"
                  "h.add_additional_post_data(\"a\", \"1\")\nh.add_additional_post_data(\"b\", \"2\")\n"
                  "h.add_additional_header(\"X-One\", \"1\")\n"
                  "PRINTLN h.additional_post_data, \"|\", h.additional_headers == \"X-One: 1\\r\\n\"\n"
                  "h.post(URL/echo\", \"x\")\nPRINTLN \"echo \", h.result, \" \", h.post_fields\n"
                  "h.clear_additional_post_data()\nh.clear_additional_headers()\n"
                  "PRINTLN length(h.additional_post_data) == 0, \" \", length(h.additional_headers) == 0\n"
                  "h.post_file(URL/upload\", \"f=1&g=two\", WORK/up.bin\")\nPRINTLN \"form \", h.state\nPRINTLN h.result\n"
                  "h.put_file(URL/put\", WORK/up.bin\")\nPRINTLN \"put \", h.state, \" \", h.result\n"
                  "h.put_file(URL/status/500\", WORK/up.bin\")\nPRINTLN \"put500 \", h.state\n"
                  "h.put_file(URL/status/407\", WORK/up.bin\")\nPRINTLN \"put407 \", h.state\n"
                  "h.put_file(URL/put\", WORK/absent.bin\")\nPRINTLN \"absent \", h.state\n"
                  "METHOD on_error(http o, STRING text)\nPRINTLN \"on_error \", text\nEND\n"));
  // The event for the absent file arrives after the printed lines of the script. The marker
  // includes its text so that an on_error for another reason does not end the wait.
  const std::string log = turnUntil("on_error File doesn't exist");
  EXPECT_NE(log.find("a=1&b=2|1\n"), std::string::npos) << log;
  // The server received the additional fields joined after "x", while post_fields still holds just
  // what the script passed.
  EXPECT_NE(log.find("echo x&a=1&b=2 x\n"), std::string::npos) << log;
  EXPECT_NE(log.find("1 1\n"), std::string::npos) << log;
  // The form string is split into its two fields, and the file follows under its bare name without
  // the folder.
  EXPECT_NE(log.find("form 2\nf=1\ng=two\nfile up.bin "
                     "0f5cd6738cfeef4822c09757591f95eafa8d4924e41bab3c034c84514cdf6661"),
            std::string::npos)
      << log;
  // State 2, then the 9 bytes of the file, so the leading zero byte did not cut the upload short.
  EXPECT_NE(log.find("put 2 9 "), std::string::npos) << log;
  // The type is image/jpeg even though the uploaded file is named up.bin.
  EXPECT_NE(log.find(" image/jpeg\n"), std::string::npos) << log;
  EXPECT_NE(log.find("put500 4\n"), std::string::npos) << "a 500 answer is no successful upload\n" << log;
  EXPECT_NE(log.find("put407 3\n"), std::string::npos) << log;
  // A file that cannot be found fails the request with state 4, in addition to the event waited
  // for above.
  EXPECT_NE(log.find("absent 4\n"), std::string::npos) << log;
}

TEST_F(HttpObjectTest, AsynchronousRequestsReportThroughEvents) {
  QUARIX_REQUIRE_SERVER(server);
  // This script sets async_loading where other tests set async. The handler stores the latest
  // count, so on_complete can print how far the progress had come.
  ASSERT_TRUE(run("INSTANCE http h\nEND\nh.async_loading = 1\n"
                  "PRINTLN \"started \", h.get(URL/slow?blocks=4&ms=50\"), \" \", h.state == http.in_progress\n"
                  "PRINTLN \"again \", h.get(URL/text\")\n"
                  "INT progress = 0\n"
                  "METHOD on_progress(http o, INT done, INT total)\nprogress = done\nEND\n"
                  "METHOD on_complete(http o)\nPRINTLN \"complete \", o.state, \" \", progress\nEND\n"));
  const std::string log = turnUntil("complete ");
  // get returns at once with 1, and the state already reads as in progress on the same line.
  EXPECT_NE(log.find("started 1 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("again 0\n"), std::string::npos) << "a running request refuses another\n" << log;
  // The four blocks make 4000 bytes, and the final count is in place before on_complete runs, so
  // progress events must be delivered ahead of completion.
  EXPECT_NE(log.find("complete 2 4000\n"), std::string::npos) << log;
}

TEST_F(HttpObjectTest, StopEndsARunningDownloadInAnError) {
  QUARIX_REQUIRE_SERVER(server);
  ASSERT_TRUE(run("INSTANCE http h\nEND\nh.async = 1\n"
                  "h.get(URL/slow?blocks=200&ms=50\")\nINT asked = 0\n"
                  "METHOD on_progress(http o, INT done, INT total)\nIF done >= 2000 && asked == 0\n"
                  "asked = 1\no.stop()\nEND IF\nEND\n"
                  "METHOD on_error(http o, STRING text)\nPRINTLN \"on_error \", o.state, \" \", text\nEND\n"
                  "METHOD on_complete(http o)\nPRINTLN \"complete\"\nEND\n"));
  const std::string log = turnUntil("on_error ", 8);
  // A stop is reported like a failed transfer, with state 4 and a reason in parentheses.
  EXPECT_NE(log.find("on_error 4 HTTP error ("), std::string::npos) << log;
  // The stopped request must not report completion as well.
  EXPECT_EQ(log.find("complete"), std::string::npos) << log;
}

// Workers finishing while their objects are deleted: right after the
// request starts, at its first progress, or never; collections run as the
// others finish. A deleted object's worker still ends cleanly, and every
// object that stays hears of its request.
TEST_F(HttpObjectTest, WorkersFinishWhileTheirObjectsAreDeleted) {
  QUARIX_REQUIRE_SERVER(server);
  // The remainder of i by 3 picks the fate: 0 is deleted right after get, 1 at its first progress,
  // 2 is kept. The address ends in i % 4, so the requests are not all alike. The last kept object
  // to complete prints the marker.
  ASSERT_TRUE(run("INT kept = 0\nINT keptDone = 0\nINT errors = 0\n"
                  "METHOD on_complete(http o)\nIF o.user == \"kept\"\nkeptDone += 1\n"
                  "IF keptDone == kept\nPRINTLN \"done \", kept, \" \", errors\nEND IF\nEND IF\ngc_collect()\nEND\n"
                  "METHOD on_error(http o, STRING text)\nerrors += 1\nEND\n"
                  "METHOD on_progress(http o, INT done, INT total)\nIF o.user == \"late\"\nDELETE o\nEND IF\nEND\n"
                  "METHOD launch(INT i)\nINSTANCE http h\nEND\nh.async = 1\n"
                  "IF i % 3 == 1\nh.user = \"late\"\nELSEIF i % 3 == 2\nh.user = \"kept\"\nkept += 1\nEND IF\n"
                  "h.get(URL/slow?blocks=2&ms=\" + (i % 4))\n"
                  "IF i % 3 == 0\nDELETE h\nEND IF\nEND\n"
                  "INT i = 0\nLOOP i < 48\nlaunch(i)\ni += 1\nEND LOOP\n"))
      << pump.printed();
  const std::string log = turnUntil("done ", 30);
  // The 48 launches split into three groups of 16, so 16 kept objects complete. The 0 means that
  // on_error did not run for any object, deleted ones included.
  EXPECT_NE(log.find("done 16 0\n"), std::string::npos) << log;
}

TEST_F(HttpObjectTest, SystemProxyIsAdoptedAndItsCredentialsServeUploads) {
  QUARIX_REQUIRE_SERVER(server);
  // The fixture server plays the proxy here, and the credentials are carried in the proxy address.
  const std::string proxy = "http://user:pw@127.0.0.1:" + std::to_string(server.port()) + "/";
  ::setenv("http_proxy", proxy.c_str(), 1);
  // Must come after the variable is set and before the script runs, so that discovery sees the new
  // address.
  resetSystemProxyDiscoveryForTesting();
  writeFile(work.file("up.bin"), "up");
  // The .invalid domain is reserved and does not resolve, so any answer for this host must have
  // come through the proxy.
  ASSERT_TRUE(run("INSTANCE http h\nEND\n"
                  "PRINTLN \"proxy \", system.proxy, \" \", system.proxy_port\n"
                  "h.get(\"http://site.invalid/x\")\nPRINTLN h.result\n"
                  "h.get(\"http://site.invalid/needs-auth\")\nPRINTLN h.result\n"
                  "system.proxy = \"\"\n"
                  "h.put_file(\"http://site.invalid/needs-auth\", WORK/up.bin\")\nPRINTLN \"put \", h.result\n"));
  const std::string log = turnUntil("put ");
  ::unsetenv("http_proxy");
  // The script sees the host and the port as separate values, without the credentials.
  EXPECT_NE(log.find("proxy 127.0.0.1 " + std::to_string(server.port()) + "\n"), std::string::npos) << log;
  // The answer repeats the full address that was requested and the authorization that came with
  // it, which shows both in one line.
  EXPECT_NE(log.find("proxied http://site.invalid/x auth=Basic dXNlcjpwdw==\n"), std::string::npos) << log;
  EXPECT_NE(log.find("proxied http://site.invalid/needs-auth auth=Basic dXNlcjpwdw==\n"), std::string::npos) << log;
  // The upload runs after the script has assigned system.proxy, and it must still pass through the
  // proxy with the same authorization.
  EXPECT_NE(log.find("put proxied http://site.invalid/needs-auth auth=Basic dXNlcjpwdw==\n"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace quarix::test
