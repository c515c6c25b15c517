/*
 * Supplies the answers of a source that overrides nothing: -1 for modes and window registration,
 * and an empty name.
 */
#include "window/touch/touch_manager.h"

namespace quarix {

TouchManager::~TouchManager() = default;
int32_t TouchManager::setMode(int32_t) { return -1; }
int32_t TouchManager::resetMode() { return -1; }
std::string TouchManager::name() const { return {}; }
int32_t TouchManager::registerWindow(WindowManager&) { return -1; }
int32_t TouchManager::unregisterWindow(WindowManager&) { return -1; }

}  // namespace quarix
