#pragma once
// The texts a native_browser's on_error carries: one for each HTTP error
// status of the main page and one for each way its load can fail.

#include <cstdint>

namespace quarix {

// "404 The server has not found anything matching the requested URI." and
// the others; "Unknown error" for a status without a text.
const char* httpStatusErrorText(int32_t status);
// The text of a platform::LoadFailure; null for a cancelled load, which is
// no error.
const char* loadFailureText(int32_t failure);

}  // namespace quarix
