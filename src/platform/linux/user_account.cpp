/*
 * Looks up the effective user, the login name behind a user id, and a text identifier made from
 * that id. Lookup failures come back as an error number beside an empty name.
 */
#include "platform/user_account.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace quarix::platform {

uint32_t effectiveUserId() { return static_cast<uint32_t>(geteuid()); }

LoginName loginNameOfUser(uint32_t uid) {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int error;
  // The suggested size is only a hint: grow until the entry fits.
  while ((error = getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    // Doubling ends at 1 MiB, after which ERANGE is returned.
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0) return {{}, error};
  // A missing entry is no error to getpwuid_r, so ENOENT is supplied here.
  if (!found || !found->pw_name || !found->pw_name[0]) return {{}, ENOENT};
  return {found->pw_name, 0};
}

std::string sidTextOfUser(uint32_t uid) { return "S-1-22-1-" + std::to_string(uid); }

}  // namespace quarix::platform
