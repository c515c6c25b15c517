#include "net/http/http_curl.h"

#include <gtest/gtest.h>

#include "../common/temp_dir.h"
#include "loopback_server.h"

namespace quarix::net {
namespace {

TEST(HttpCommon, OpenSplitsTheUrl) {
  struct Row {
    const char* url;
    const char* scheme;
    const char* user;
    const char* password;
    const char* host;
    int32_t port;
    const char* path;
  };
  const Row rows[] = {
      {"http://example.test:8080/a?b=1", "http", "", "", "example.test", 8080, "/a?b=1"},
      {"http://example.test/", "http", "", "", "example.test", 80, "/"},
      {"https://example.test/x%20y", "https", "", "", "example.test", 443, "/x%20y"},
      {"ftp://me:secret@files.test/pub/f.txt", "ftp", "me", "secret", "files.test", 21, "/pub/f.txt"},
      {"gopher://old.test/", "gopher", "", "", "old.test", 0, "/"},
  };
  for (const Row& row : rows) {
    HttpCommon client;
    ASSERT_EQ(client.open(row.url, "", "", ""), 0) << row.url;
    EXPECT_EQ(client.scheme(), row.scheme) << row.url;
    EXPECT_EQ(client.user(), row.user) << row.url;
    EXPECT_EQ(client.password(), row.password) << row.url;
    EXPECT_EQ(client.host(), row.host) << row.url;
    EXPECT_EQ(client.port(), row.port) << row.url;
    EXPECT_EQ(client.path(), row.path) << row.url;
  }
  HttpCommon broken;
  EXPECT_EQ(broken.open("http://", "", "", ""), -1);
}

TEST(HttpCurl, UnsupportedSchemeAndUnopenedClientFail) {
  HttpCurl gopher;
  EXPECT_EQ(gopher.open("gopher://old.test/", "", "", ""), -1);
  HttpCurl unopened;
  EXPECT_EQ(unopened.get("", ""), -1);
  EXPECT_EQ(unopened.setProxy("proxy", 1, "", ""), -1);
  EXPECT_EQ(unopened.statusCode(), -1);
  int64_t stamp = 0;
  EXPECT_EQ(unopened.lastModified(stamp), -1);
}

TEST(HttpCurl, MultipartBodyIsWellFormedAndSafe) {
  test::TempDir dir;
  test::writeFile(dir.file("photo.jpg"), "JPEGBYTES");
  HttpCurl client;
  std::string body;
  ASSERT_TRUE(client.buildMultipart("a=1&b", dir.file("photo.jpg"), body));
  const std::string boundary = "----MULTI-PARTS-FORM-DATA-BOUNDARY";
  EXPECT_EQ(body, boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n" + boundary +
                      "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n\r\n" + boundary +
                      "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"photo.jpg\"\r\n\r\nJPEGBYTES\r\n" +
                      boundary + "--\r\n")
      << "only the base name goes out, and the body closes with the boundary and \"--\"";

  ASSERT_TRUE(client.buildMultipart("q\"x=1", dir.file("missing.jpg"), body));
  EXPECT_NE(body.find("name=\"q%22x\""), std::string::npos) << "a quotation mark cannot end the name";
  EXPECT_NE(body.find("filename=\"missing.jpg\"\r\n\r\n" + boundary + "--\r\n"), std::string::npos)
      << "a file that does not open adds neither bytes nor a line break: the terminator follows";
  EXPECT_FALSE(client.buildMultipart("a\r\nX-Injected: 1=2", dir.file("photo.jpg"), body));
  EXPECT_FALSE(client.buildMultipart("a=1", dir.file("x\r\ny.jpg"), body));
  EXPECT_FALSE(client.buildMultipart("a=" + boundary, dir.file("photo.jpg"), body));
}

class HttpLoopback : public ::testing::Test {
protected:
  void SetUp() override {
    test::writeFile(dir.file("hello.txt"), "hello over http");
  }
  test::TempDir dir;
  test::LoopbackServer server{dir.path()};
};

TEST_F(HttpLoopback, GetGivesStatusTypeBodyAndUtcLastModified) {
  QUARIX_REQUIRE_SERVER(server);
  HttpCurl client;
  ASSERT_EQ(client.open(server.url("/file/hello.txt"), "", "", "agent/1"), 0);
  ASSERT_EQ(client.setProxy("", 0, "", ""), 0);
  ASSERT_EQ(client.get("", ""), 0);
  EXPECT_EQ(client.statusCode(), 200);
  EXPECT_EQ(client.readBody(), "hello over http");
  int32_t length = 0;
  ASSERT_EQ(client.contentLength(length), 0);
  EXPECT_EQ(length, 15);
  int64_t stamp = 0;
  ASSERT_EQ(client.lastModified(stamp), 0);
  EXPECT_EQ(stamp, 1445412480) << "Wed, 21 Oct 2015 07:28:00 GMT, read as UTC";

  HttpCurl plain;
  ASSERT_EQ(plain.open(server.url("/plain/hello.txt"), "", "", ""), 0);
  ASSERT_EQ(plain.get("", ""), 0);
  int64_t untouched = 7;
  EXPECT_EQ(plain.lastModified(untouched), -1);
  EXPECT_EQ(untouched, 7);
}

TEST_F(HttpLoopback, RequestHeadersAndCookies) {
  QUARIX_REQUIRE_SERVER(server);
  HttpCurl client;
  ASSERT_EQ(client.open(server.url("/headers"), "", "", ""), 0);
  client.addCookie("session", "abc");
  client.addCookie("theme", "dark");
  ASSERT_EQ(client.get("X-Extra: 1\r\n", "http://referrer.test/"), 0);
  std::string headers = client.readBody();
  EXPECT_NE(headers.find("Accept: */*"), std::string::npos);
  EXPECT_NE(headers.find("Cookie: session=abc; theme=dark"), std::string::npos);
  EXPECT_NE(headers.find("X-Extra: 1"), std::string::npos);
  EXPECT_NE(headers.find("Referer: http://referrer.test/"), std::string::npos);

  HttpCurl injecting;
  ASSERT_EQ(injecting.open(server.url("/headers"), "", "", ""), 0);
  injecting.addCookie("a", "b\r\nX-Evil: 1");
  EXPECT_EQ(injecting.get("", ""), -1) << "a cookie cannot add header lines";
}

TEST_F(HttpLoopback, PostsForms) {
  QUARIX_REQUIRE_SERVER(server);
  HttpCurl form;
  ASSERT_EQ(form.open(server.url("/echo"), "", "", ""), 0);
  ASSERT_EQ(form.postForm("a=1&b=2", "", ""), 0);
  EXPECT_EQ(form.readBody(), "a=1&b=2");

  HttpCurl typed;
  ASSERT_EQ(typed.open(server.url("/echo"), "", "", ""), 0);
  ASSERT_EQ(typed.postForm("{}", "Content-Type: application/json\r\n", ""), 0);
  EXPECT_EQ(typed.statusCode(), 200);

  test::writeFile(dir.file("up.bin"), "UPLOAD");
  HttpCurl multipart;
  ASSERT_EQ(multipart.open(server.url("/echo"), "", "", ""), 0);
  ASSERT_EQ(multipart.postMultipart("k=v", "", "", dir.file("up.bin")), 0);
  std::string echoed = multipart.readBody();
  EXPECT_NE(echoed.find("UPLOAD\r\n----MULTI-PARTS-FORM-DATA-BOUNDARY--\r\n"), std::string::npos);
}

TEST_F(HttpLoopback, ProxyCarriesHttpAndTunnelsHttps) {
  QUARIX_REQUIRE_SERVER(server);
  HttpCurl viaProxy;
  ASSERT_EQ(viaProxy.open("http://far.test/page", "", "", ""), 0);
  ASSERT_EQ(viaProxy.setProxy("127.0.0.1", server.port(), "", ""), 0);
  ASSERT_EQ(viaProxy.get("", ""), 0);
  EXPECT_EQ(viaProxy.readBody(), "proxied http://far.test/page");

  HttpCurl secure;
  ASSERT_EQ(secure.open("https://far.test/secret", "", "", ""), 0);
  ASSERT_EQ(secure.setProxy("127.0.0.1", server.port(), "", ""), 0);
  EXPECT_EQ(secure.get("", ""), -1) << "the test proxy refuses the tunnel";
  EXPECT_FALSE(secure.errorText().empty());

  HttpCurl log;
  ASSERT_EQ(log.open(server.url("/log"), "", "", ""), 0);
  ASSERT_EQ(log.get("", ""), 0);
  EXPECT_NE(log.readBody().find("CONNECT far.test:443"), std::string::npos) << "HTTPS went to the proxy as a tunnel";
}

TEST_F(HttpLoopback, DownloadReportsStatuses) {
  QUARIX_REQUIRE_SERVER(server);
  std::vector<uint8_t> body;
  int64_t stamp = -1;
  ASSERT_TRUE(httpDownload(u"", body, stamp) == false);
  const std::string port = std::to_string(server.port());
  const std::u16string base = u"http://127.0.0.1:" + std::u16string(port.begin(), port.end());
  ASSERT_TRUE(httpDownload(base + u"/file/hello.txt", body, stamp));
  ASSERT_EQ(body.size(), 16u);
  EXPECT_EQ(body.back(), 0) << "a 0 byte follows the body";
  EXPECT_EQ(stamp, 1445412480);
  for (const char16_t* failing : {u"/status/304", u"/status/404", u"/status/407", u"/status/500"}) {
    EXPECT_FALSE(httpDownload(base + failing, body, stamp));
  }
  EXPECT_FALSE(httpDownload(u"http://127.0.0.1:1/nothing", body, stamp)) << "refused connection";
}

int proxyPort = 0;
HttpProxySettings loopbackProxy() { return {"127.0.0.1", proxyPort, "", ""}; }

TEST_F(HttpLoopback, DownloadGoesThroughTheHostsProxy) {
  QUARIX_REQUIRE_SERVER(server);
  proxyPort = server.port();
  setHttpProxySource(loopbackProxy);
  std::vector<uint8_t> body;
  int64_t stamp = -1;
  bool downloaded = httpDownload(u"http://far.test/asset.png", body, stamp);
  setHttpProxySource(nullptr);
  ASSERT_TRUE(downloaded);
  EXPECT_EQ(std::string(body.begin(), body.end() - 1), "proxied http://far.test/asset.png");
  EXPECT_EQ(stamp, -1) << "no Last-Modified: the stamp stays as it was";
}

}  // namespace
}  // namespace quarix::net
