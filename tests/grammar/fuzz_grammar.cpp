// libFuzzer target: the lexer and parser over arbitrary bytes, with includes
// (one file includes itself) and the definition hooks recorded.
#include "compiler/grammar/script_parser.h"
#include "recording_hooks.h"

#include <cstddef>
#include <cstdint>

namespace {

// Touches every node so that a broken tree shows up under the sanitizers.
size_t countNodes(quarix::SyntaxNode node) {
  size_t count = 1;
  for (int i = 0; i < quarix::nodeChildCount(node); ++i) count += countNodes(quarix::nodeChild(node, i));
  (void)quarix::nodeText(node);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  quarix::test::RecordingHooks hooks;
  hooks.files["a"] = "INCLUDE \"a\"\nx = 1";
  hooks.files["b"] = std::string(source.substr(0, 64));
  quarix::ScriptParser parser(hooks);
  quarix::SyntaxNode root = parser.parse(source, "fuzz");
  if (root != nullptr) countNodes(root);
  (void)quarix::ScriptParser::lex(hooks, source, "fuzz");
  return 0;
}
