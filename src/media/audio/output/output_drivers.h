#pragma once
// Which drivers the sound library is to try, decided before it starts: it
// picks its driver once per process, and on a machine without a sound
// server or card it would pick one that then fails to open. Such a machine
// gets the library's null driver instead, unless the user (or a test) has
// named the drivers.

#include <string>
#include <string_view>
#include <vector>

namespace quarix {

struct OutputMachine {
  bool driversNamed = false;  // by the environment or a configuration file
  bool soundServer = false;   // a server socket or address is there
  bool soundCard = false;     // the kernel lists a card
};

// True when the null driver is to be named.
bool wantsNullDriver(const OutputMachine& machine);

// Whether the text of a configuration file names drivers: a "drivers" key
// of the general section (or before any section) with a value.
bool configurationNamesDrivers(std::string_view text);

// Whether /proc/asound/cards' text lists a card.
bool cardsTextListsCard(std::string_view text);

// What this machine says, read from the environment and the files.
OutputMachine readOutputMachine();

}  // namespace quarix
