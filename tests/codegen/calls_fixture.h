/*
 * Lets code generation tests see what a compiled script computes. runNoted compiles and runs a
 * script in which the note functions are natives that turn each value into a line of text in one
 * shared list, and the test reads that list through notes(). The list is cleared in the prepare
 * step of each run, so the lines stay readable until the next run starts.
 */
#pragma once
// Recording natives for the call, variable and method tests: scripts hand
// values to `note`, `notef` and `notes`, and the test reads what arrived.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/codegen_harness.h"
#include "script/script_string.h"

#include <gc/gc.h>

namespace quarix::test {

// The natives are plain functions with no context argument, so they reach the list through this
// single static object. There is no lock: notes are meant to come from one thread.
struct Notes {
  std::vector<std::string> lines;
  static Notes& get() {
    static Notes notes;
    return notes;
  }
};

inline void noteInt(int64_t value) { Notes::get().lines.push_back(std::to_string(value)); }
// The u in front tells the unsigned call from the signed one: 5 arrives as "u5" here and as "5"
// from note.
inline void noteUnsigned(uint64_t value) { Notes::get().lines.push_back(std::string("u").append(std::to_string(value))); }
inline void noteReal(double value) {
  char text[64];
  // %g keeps six significant digits, so 0.5 gives "0.5" but 1234567 gives "1.23457e+06"; expected
  // texts must allow for that.
  std::snprintf(text, sizeof text, "%g", value);
  Notes::get().lines.push_back(text);
}
inline void noteText(const ScriptString* text) {
  // The quotes keep an empty string, noted as '', apart from a null one, noted as null.
  Notes::get().lines.push_back(text ? std::string("'").append(toUtf8OrEmpty(text)).append("'") : std::string("null"));
}

// A size of zero or less asks for one byte, so the script still gets a block of its own. GC_MALLOC
// returns cleared memory.
inline void* collectedBlock(int32_t size) { return GC_MALLOC(static_cast<size_t>(size > 0 ? size : 1)); }

// Declares note(int64), noteu(uint64), notef(real64) and notes(string), and
// makes sure objects can be allocated.
inline void declareNotes(Types& types) {
  Notes::get().lines.clear();
  if (types.gcmallocFunction != nullptr) {
    const TypeDescriptor* gcmalloc = types.typeDescriptor(types.gcmallocFunction->code);
    // The allocator symbol is defined only while it has no address, so one supplied elsewhere is
    // not defined a second time.
    if (gcmalloc != nullptr && gcmalloc->nativeAddress == nullptr) {
      types.defineAbsoluteSymbol(gcmalloc->mangledName, nativeAddress(&collectedBlock));
    }
  }
  types.declareNative(nativeAddress(&noteInt), "note", kTypeVoid, {kTypeInt64, kEndOfCodes});
  types.declareNative(nativeAddress(&noteUnsigned), "noteu", kTypeVoid, {kTypeUint64, kEndOfCodes});
  types.declareNative(nativeAddress(&noteReal), "notef", kTypeVoid, {kTypeReal64, kEndOfCodes});
  types.declareNative(nativeAddress(&noteText), "notes", kTypeVoid, {kTypeString, kEndOfCodes});
}

// Compiles and runs `source` with the recording natives (and `more`).
inline CodegenRun runNoted(const std::string& source, std::function<void(Types&)> more = {},
                           std::function<void(Types&)> inspect = {}) {
  CodegenOptions options;
  // `more` is copied into the lambda, which is stored in the options, and runs after the note
  // functions are declared.
  options.prepare = [more](Types& types) {
    declareNotes(types);
    if (more) more(types);
  };
  options.inspect = std::move(inspect);
  return compileAndRun(source, options);
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

inline std::string notes() { return joined(Notes::get().lines); }

// Matches a part of a diagnostic line, so tests need not repeat the whole message.
inline bool hasDiagnostic(const CodegenRun& run, const std::string& text) {
  for (const std::string& line : run.diagnostics) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace quarix::test
