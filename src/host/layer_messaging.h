#pragma once
// Connects the messaging natives to the layers: run once at start-up.

namespace quarix {

void installLayerMessaging();

}  // namespace quarix
