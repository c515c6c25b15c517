#pragma once
// Natives of the desktop around the engine: identifiers, being online,
// message boxes, the copyright text, the clipboard and dragging. Without a
// window they keep their headless forms (an in-process clipboard, a logged
// default answer, -1 for drags).

#include <cstdint>
#include <string>

#include "script/script_string.h"

namespace quarix {

// Identifiers and system.
ScriptString* createGuid();  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower case
bool isOnline();
int32_t messageBox(const ScriptString* caption, const ScriptString* text, int32_t type);
// The button a message box answers with when nobody can click it.
int32_t defaultMessageBoxAnswer(int32_t type);
ScriptString* copyrightInfo();

// The clipboard: the window's, or an in-process one without a window.
void setClipboardText(const std::u16string& text);
std::u16string getClipboardText();
void toClipboard(const ScriptString* text);
ScriptString* fromClipboard();

// Dragging.
int32_t dragText(const ScriptString* text);
int32_t setDragImage(void* imageSource);
int32_t setDragDescription(const ScriptString* text);

}  // namespace quarix
