// The system proxy text, the upload's proxy options and its status rule.
#include <gtest/gtest.h>

#include "net/http/http_upload.h"
#include "net/http/system_proxy.h"

namespace quarix::net {
namespace {

TEST(SystemProxy, SettingLosesSchemeAndSlashAndGivesCredentials) {
  struct Case {
    const char* setting;
    const char* server;
    const char* user;
    const char* password;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"proxyhost:8080", "proxyhost:8080", "", ""},
      {"http://proxyhost:8080/", "proxyhost:8080", "", ""},
      {"http://proxyhost//", "proxyhost", "", ""},
      {"https://me:se:cret@10.0.0.1:3128/", "10.0.0.1:3128", "me", "se:cret"},
      {"http://me@host:1", "host:1", "me", ""},
      {"http://a@b:p@w@host:2", "host:2", "a@b", "p@w"},
  };
  for (const Case& c : cases) {
    const SystemProxy proxy = parseProxySetting(c.setting);
    EXPECT_EQ(proxy.server, c.server) << c.setting;
    EXPECT_EQ(proxy.user, c.user) << c.setting;
    EXPECT_EQ(proxy.password, c.password) << c.setting;
  }
}

TEST(UploadProxy, SystemSettingsWinAndCredentialsFollowTheirOrder) {
  const SystemProxy configured{"sys:8080", "su", "sp"};
  const SystemProxy bare{"sys:8080", "", ""};
  struct Case {
    HttpProxySettings settings;
    SystemProxy system;
    const char* server;
    const char* credentials;
  };
  const Case cases[] = {
      {{}, {}, "", ""},
      {{}, configured, "sys:8080", "su:sp"},
      {{"", 0, "pu", "pp"}, bare, "sys:8080", "pu:pp"},
      {{"", 0, "pu", ""}, bare, "sys:8080", "pu"},
      {{"host", 0, "", ""}, configured, "host:0", ""},
      {{"host", 3128, "pu", "pp"}, configured, "host:3128", "pu:pp"},
  };
  for (const Case& c : cases) {
    const UploadProxy proxy = uploadProxy(c.settings, c.system);
    EXPECT_EQ(proxy.server, c.server) << c.settings.host << "|" << c.system.server;
    EXPECT_EQ(proxy.credentials, c.credentials) << c.settings.host << "|" << c.system.server;
  }
}

TEST(UploadStatus, RedirectsAndErrorsAreNoSuccess) {
  struct Case {
    long status;
    UploadOutcome outcome;
  };
  const Case cases[] = {
      {200, UploadOutcome::success},         {201, UploadOutcome::success},
      {302, UploadOutcome::success},         {304, UploadOutcome::statusError},
      {400, UploadOutcome::statusError},     {404, UploadOutcome::statusError},
      {407, UploadOutcome::proxyAuthentication}, {414, UploadOutcome::statusError},
      {500, UploadOutcome::statusError},     {503, UploadOutcome::statusError},
  };
  for (const Case& c : cases) EXPECT_EQ(uploadStatusOutcome(c.status), c.outcome) << c.status;
}

TEST(Upload, MissingFileIsToldWithoutARequest) {
  UploadRequest request;
  request.url = "http://127.0.0.1:1/";
  request.fileName = "/nonexistent/quarix-upload";
  const UploadResult result = uploadFile(request);
  EXPECT_EQ(result.outcome, UploadOutcome::missingFile);
  EXPECT_EQ(result.text, "File doesn't exist");
}

}  // namespace
}  // namespace quarix::net
