#pragma once
// The user account's Linux half: the login name from the password database
// and a security identifier text made from the user id.

#include <sys/types.h>

#include <string>

#include "support/process_info.h"

namespace quarix::platform {

class UserAccountDelegate_linux : public QuarixRuntime::UserAccount::UserAccountDelegate {
public:
  // Both texts are read once per process and then kept.
  std::u16string userName() override;
  std::u16string userSid() override;
};

// The login name of the user id; "" (logged at level 2) when the password
// database has no entry or cannot be read.
std::u16string loginNameOfUser(uid_t uid);
// "S-1-22-1-<uid>": the form used for Unix user ids.
std::u16string sidTextOfUser(uid_t uid);

}  // namespace quarix::platform
