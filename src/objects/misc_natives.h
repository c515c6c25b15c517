#pragma once
// Logging, timing, identifiers, the clipboard, message boxes, eval, drags,
// raise and the version text, plus the natives that have no implementation
// on this platform (quote, unquote, ereg, ereg_replace, encrypt, decrypt).

#include <cstdint>
#include <string>

#include "support/script_string.h"
#include "support/var.h"

namespace quarix {

// Logging.
void sourceLine(const char* file, int32_t line);  // "source": "%s:%d" at level 17
void printString(const ScriptString* text);       // "print"(string)
void printList(int32_t count, ...);               // "print"(string, ...)
void printLine(int32_t count, ...);               // "println"(string, ...)
void debugString(const ScriptString* text);       // "debug"
void flushAll();                                  // "flushall"
// Stops in a debugger when one traces the process; otherwise only logs.
void debugBreak();

// Profiling: counter readings on a stack, seconds and calls per label.
void profileEnter(const char* label);
void profileLeave(const char* label);
struct ProfileRecord {
  float seconds = 0;
  int32_t calls = 0;
};
// The record of a label; a zero record when the label was never left.
ProfileRecord profileRecord(const std::string& label);

// Clocks and waiting.
uint32_t uptimeNative();
double fuptimeNative();
void sleepNative(uint32_t milliseconds);

// Identifiers and system.
ScriptString* createGuid();  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower case
bool isOnline();
int32_t messageBox(const ScriptString* caption, const ScriptString* text, int32_t type);
ScriptString* copyrightInfo();

// The clipboard: the window's, or an in-process one without a window.
void setClipboardText(const std::u16string& text);
std::u16string getClipboardText();
void toClipboard(const ScriptString* text);
ScriptString* fromClipboard();

// Running text and dragging.
int32_t evalNative(const ScriptString* text);
int32_t dragText(const ScriptString* text);
int32_t setDragImage(void* imageSource);
int32_t setDragDescription(const ScriptString* text);

// raise(method, target, ...): the count of values (the method included),
// the method name, then var values. Always null.
VAR* raiseNative(int32_t count, const char* method, ...);

// Not available on this platform.
ScriptString* quoteNative(const ScriptString* text);
ScriptString* unquoteNative(const ScriptString* text);
ScriptString* eregReplace(const ScriptString* text, const ScriptString* pattern, const ScriptString* with, bool exact);
bool eregNative(const ScriptString* text, const ScriptString* pattern);
ScriptString* encryptNative(const ScriptString* text, const ScriptString* key);
ScriptString* decryptNative(const ScriptString* text, const ScriptString* key);

}  // namespace quarix
