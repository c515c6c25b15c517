#pragma once

namespace quarix {

// Installs image_source's reading of native_browser pages.
void installNativeBrowserPixels();

}  // namespace quarix
