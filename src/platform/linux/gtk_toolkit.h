#pragma once
// GTK 3, loaded on first use and started once for the whole process: the
// file dialogs and the web pages share it. It belongs to the thread that
// started it; other threads are refused.

namespace quarix::platform {

// True when GTK is loaded, a display answered and the caller is the thread
// that started it. `why`, when given, receives the reason it is not.
bool startGtk(const char** why = nullptr);

}  // namespace quarix::platform
