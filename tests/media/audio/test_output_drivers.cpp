// The choice of the null driver on a machine without sound, and the
// configuration and card texts it reads.
#include <gtest/gtest.h>

#include "media/audio/output/output_drivers.h"

namespace quarix {
namespace {

TEST(OutputDrivers, NullOnlyWithoutServerCardOrNamedDrivers) {
  struct Case {
    OutputMachine machine;
    bool null;
  };
  const Case cases[] = {
      {{false, false, false}, true},   // nothing there
      {{true, false, false}, false},   // the user's (or a test's) choice holds
      {{false, true, false}, false},   // a sound server
      {{false, false, true}, false},   // a card
  };
  for (const Case& c : cases) EXPECT_EQ(wantsNullDriver(c.machine), c.null);
}

TEST(OutputDrivers, ConfigurationNamesDriversInItsGeneralPart) {
  struct Case {
    const char* text;
    bool names;
  };
  const Case cases[] = {
      {"[general]\ndrivers = wave\n", true},
      {"drivers=pulse,alsa\n", true},                  // before any section
      {"  drivers  =  null  \r\n", true},
      {"[general]\ndrivers =\n", false},               // an empty value
      {"[wave]\ndrivers = wave\n", false},             // another section
      {"# drivers = wave\n", false},                   // a comment
      {"[general]\nfrequency = 48000\n", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(configurationNamesDrivers(c.text), c.names) << c.text;
}

TEST(OutputDrivers, CardsText) {
  EXPECT_FALSE(cardsTextListsCard("--- no soundcards ---\n"));
  EXPECT_FALSE(cardsTextListsCard(""));
  EXPECT_TRUE(cardsTextListsCard(" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"));
}

}  // namespace
}  // namespace quarix
