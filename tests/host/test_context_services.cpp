// The context's service fields are views of the service registry: whichever
// side installs a service, both see the same one.
#include <gtest/gtest.h>

#include "host/quarix_context.h"

namespace quarix {
namespace {

struct Speaker {
  int volume = 0;
};

TEST(ContextService, ReadsAndWritesGoThroughTheRegistry) {
  ContextService<Speaker> field;
  EXPECT_EQ(field.get(), nullptr);
  EXPECT_FALSE(field);

  Speaker first, second;
  field = &first;
  EXPECT_EQ(services().find<Speaker>(), &first) << "assigning installs";
  field->volume = 3;
  EXPECT_EQ(first.volume, 3);

  services().install<Speaker>(&second);
  Speaker* seen = field;
  EXPECT_EQ(seen, &second) << "an install elsewhere is what the field reads";

  field = nullptr;
  EXPECT_EQ(services().find<Speaker>(), nullptr) << "assigning null removes";
  EXPECT_TRUE(field == nullptr);
}

}  // namespace
}  // namespace quarix
