/*
 * Provides the current user's login name and identifier text as UTF-16. The delegate's methods go
 * through file-level caches, shared by all delegate objects, and hand them a function that does
 * the real lookup for the effective user id.
 */
#include "platform/linux/user_account_linux.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix::platform {
namespace {

RetryingTextCache cachedUserName;
RetryingTextCache cachedUserSid;

}  // namespace

std::u16string loginNameOfUser(uid_t uid) {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int error;
  // The suggested size is only a hint: grow until the entry fits.
  while ((error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE && buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0) {
    logErrorNumber(kLogWarning, "getpwuid_r", error);
    return {};
  }
  if (!found || !found->pw_name || !found->pw_name[0]) {
    // getpwuid_r returns 0 for an unknown user, so the log gets ENOENT instead.
    logErrorNumber(kLogWarning, "getpwuid_r", ENOENT);
    return {};
  }
  // The name points into the local buffer and must be converted before that is released.
  return utf8CStringToWide(found->pw_name);
}

std::u16string sidTextOfUser(uid_t uid) {
  std::string text = "S-1-22-1-" + std::to_string(uid);
  // Copying char by char is enough because the text is pure ASCII.
  return std::u16string(text.begin(), text.end());
}

std::u16string UserAccountDelegate_linux::userName() {
  return cachedUserName.get([] { return loginNameOfUser(geteuid()); });
}

std::u16string UserAccountDelegate_linux::userSid() {
  return cachedUserSid.get([] { return sidTextOfUser(geteuid()); });
}

}  // namespace quarix::platform
