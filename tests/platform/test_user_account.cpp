// The login name and identifier texts of user ids.
#include "platform/user_account.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace quarix::platform {
namespace {

TEST(UserAccount, UnknownUserGivesAnEmptyNameAndAnError) {
  // No password entry for this id: an error to report, not a throw.
  const LoginName login = loginNameOfUser(0x7ffffff0u);
  EXPECT_EQ(login.name, "");
  EXPECT_EQ(login.error, ENOENT);
}

TEST(UserAccount, SidTextsOfTheWholeIdRange) {
  EXPECT_EQ(sidTextOfUser(0), "S-1-22-1-0");
  EXPECT_EQ(sidTextOfUser(4294967294u), "S-1-22-1-4294967294");
}

}  // namespace
}  // namespace quarix::platform
