#pragma once
// The text classes' view of the layers (text/text_host.h).

namespace quarix {

// Installs the layers' TextHost in the service registry.
void installTextHost();

}  // namespace quarix
