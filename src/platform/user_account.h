#pragma once
// The user account the process runs as: its login name and a security
// identifier text made from the user id. Texts are UTF-8, as the system
// gives them; callers convert and log.

#include <cstdint>
#include <string>

namespace quarix::platform {

struct LoginName {
  std::string name;  // empty when it cannot be read
  int error = 0;     // then the system's error number
};

// The id the process acts as.
uint32_t effectiveUserId();
// The login name of the user id from the password database; ENOENT when
// the database has no entry for it.
LoginName loginNameOfUser(uint32_t uid);
// "S-1-22-1-<uid>": the form used for Unix user ids.
std::string sidTextOfUser(uint32_t uid);

}  // namespace quarix::platform
