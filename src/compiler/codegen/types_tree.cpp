// Types: reading the syntax tree (keeping the source position), the type
// a type node names, and the decoding of string literals.
#include <cstdint>

#include <antlr3.h>

#include <llvm/IR/Constants.h>

#include "compiler/grammar/token_types.h"
#include "compiler/codegen/types.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

// Gives the code generator null-tolerant access to ANTLR3 tree nodes, which travel as void* and
// are cast back here. nodeChild passes each child it returns through nodeType, so walking the tree
// also moves sourceFile and sourceLine along with it. On top of that, a type node is resolved to a
// type code, its array sizes being emitted as expressions and read back as constants, and the
// source text of a literal is decoded to bytes before it becomes a cstr value.
pANTLR3_BASE_TREE asTree(void* node) { return static_cast<pANTLR3_BASE_TREE>(node); }

struct TokenTypeCode {
  int32_t token;
  TypeCode code;
};

// typeCodeOfTypeNode takes a token without a row here for the name of a type, so a new type
// keyword needs its row.
constexpr TokenTypeCode kTypeKeywords[] = {
    {TOK_BOOL, kTypeBool},          {TOK_INT8, kTypeInt8},
    {TOK_INT16, kTypeInt16},        {TOK_INT32, kTypeInt32},
    {TOK_INT64, kTypeInt64},        {TOK_UINT8, kTypeUint8},
    {TOK_UINT16, kTypeUint16},      {TOK_UINT32, kTypeUint32},
    {TOK_UINT64, kTypeUint64},      {TOK_REAL32, kTypeReal32},
    {TOK_REAL64, kTypeReal64},      {TOK_STRING, kTypeString},
    {TOK_VAR, kTypeVar},            {TOK_VEC2, kTypeVec2},
    {TOK_VEC3, kTypeVec3},          {TOK_VEC4, kTypeVec4},
    {TOK_QUAT, kTypeQuat},          {TOK_MAT3, kTypeMat3},
    {TOK_MAT4, kTypeMat4},          {TOK_COLOR, kTypeColor},
    {TOK_DATETIME64, kTypeDatetime}, {TOK_TIME_UNIX, kTypeTimeUnix},
    {TOK_VERTEX, kTypeVertex},      {TOK_MESH_COMPONENT, kTypeMeshComponent},
    {TOK_ANGLE32, kTypeAngle32},    {TOK_BONE, kTypeBone},
    {TOK_BONE_WEIGHT, kTypeBoneWeight}, {TOK_VEC3_TRACK, kTypeVec3Track},
    {TOK_QUAT_TRACK, kTypeQuatTrack},
};

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// Returns 0 for a character that is no hex digit, so callers test with isHexDigit first.
int Types::hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

int32_t Types::nodeType(void* node) {
  pANTLR3_BASE_TREE tree = asTree(node);
  if (tree == nullptr) return 0;
  const int32_t type = static_cast<int32_t>(tree->getType(tree));
  pANTLR3_COMMON_TOKEN token = tree->getToken != nullptr ? tree->getToken(tree) : nullptr;
  if (token == nullptr) return type;
  const auto line = static_cast<int32_t>(token->getLine(token));
  if (line == 0) return type;
  // The file name is converted only when the input stream changes, not for each node.
  if (token->input != nullptr && token->input != lastStream) {
    pANTLR3_STRING name = token->input->fileName;
    sourceFile = name != nullptr && name->chars != nullptr
                     ? utf8ToWide(reinterpret_cast<const char*>(name->chars), name->len)
                     : std::u16string();
    lastStream = token->input;
  }
  sourceLine = line;
  return type;
}

int32_t Types::nodeChildCount(void* node) {
  pANTLR3_BASE_TREE tree = asTree(node);
  return tree == nullptr ? 0 : static_cast<int32_t>(tree->getChildCount(tree));
}

void* Types::nodeChild(void* node, int32_t index) {
  pANTLR3_BASE_TREE tree = asTree(node);
  // A null node or an index out of range gives null, so calls can be nested without checks in
  // between.
  if (tree == nullptr || index < 0 || index >= nodeChildCount(node)) return nullptr;
  void* child = tree->getChild(tree, static_cast<ANTLR3_UINT32>(index));
  // Called only for its side effect, recording the child's source position.
  if (child != nullptr) nodeType(child);
  return child;
}

std::string Types::nodeText(void* node) {
  pANTLR3_BASE_TREE tree = asTree(node);
  if (tree == nullptr) return {};
  pANTLR3_STRING text = tree->getText(tree);
  if (text == nullptr || text->chars == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text->chars), text->len);
}

std::string Types::nodeTextLower(void* node) {
  pANTLR3_BASE_TREE tree = asTree(node);
  if (tree == nullptr) return {};
  pANTLR3_STRING text = tree->getText(tree);
  if (text == nullptr || text->chars == nullptr) return {};
  for (ANTLR3_UINT32 i = 0; i < text->len; ++i) {
    ANTLR3_UINT8& c = text->chars[i];
    // Only ASCII letters are lowered; the bytes of multi-byte characters stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<ANTLR3_UINT8>(c - 'A' + 'a');
  }
  return std::string(reinterpret_cast<const char*>(text->chars), text->len);
}

TypeCode Types::typeCodeOfTypeNode(void* node) {
  if (node == nullptr) return kTypeNone;
  const int32_t token = nodeType(node);
  TypeCode code = kTypeNone;
  for (const TokenTypeCode& keyword : kTypeKeywords) {
    if (keyword.token == token) code = keyword.code;
  }
  if (code == kTypeNone) {
    const TypeCode named = typeCodeByName(nodeTextLower(node));
    if (named == kTypeNone) return kTypeNone;
    // A type given by name is held by reference, so its code is wrapped in a pointer.
    code = pointerTypeOfCode(named);
  }
  // The first written dimension is the outermost: apply them from the last.
  // The elements of all dimensions together are counted in 32 bits.
  int64_t elements = 1;
  // For INT32 with dimensions [2][3], the first pass makes an array of 3 INT32 and the second an
  // array of 2 of those.
  for (int32_t i = nodeChildCount(node) - 1; i >= 0; --i) {
    void* dimension = nodeChild(node, i);
    if (nodeType(dimension) != TOK_DIM) continue;
    // Size 0 stands for unlimited; it remains when no size is written or the size is not a known
    // constant.
    int32_t size = 0;
    if (nodeChildCount(dimension) > 0) {
      TypedValue* sizeValue = emitExpression(nodeChild(dimension, 0));
      if (sizeValue == nullptr || sizeValue->code == kTypeNone) {
        report(2, "array size unknown, assuming unlimited size.");
      } else {
        TypedValue* wide = convertValue(sizeValue, kTypeInt64);
        auto* constant = wide == nullptr ? nullptr : llvm::dyn_cast<llvm::ConstantInt>(wide->value);
        if (constant == nullptr) {
          report(2, "non constant array size, assuming unlimited size.");
        } else {
          const int64_t written = constant->getSExtValue();
          // Dividing keeps the test itself from overflowing, and written > 0 guards the division.
          // For [40000][65536], elements is 65536 when 40000 is reached; INT32_MAX / 40000 is
          // 53687, so the type is refused.
          if (written < 0 || written > INT32_MAX || (written > 0 && elements > INT32_MAX / written)) {
            report(1, "array size too large or negative, declaration ignored.");
            return kTypeNone;
          }
          size = static_cast<int32_t>(written);
          if (size > 0) elements *= size;
        }
      }
    }
    code = arrayTypeOf(code, size);
  }
  return code;
}

// Appends to out without clearing it. The first character of the text is taken as the quote,
// whichever character it is.
void Types::decodeStringLiteral(std::string& out, void* node) {
  const std::string text = nodeText(node);
  if (text.empty()) return;
  const char quote = text[0];
  size_t i = 1;
  while (i < text.size()) {
    const char c = text[i++];
    // Drops the closing quote; an escaped quote never gets here, because the escape branch
    // consumes it.
    if (c == quote) continue;
    // A backslash that ends the text has nothing to escape and is kept as a character.
    if (c != '\\' || i >= text.size()) {
      out += c;
      continue;
    }
    const char escape = text[i++];
    if (isOctalDigit(escape)) {
      int value = escape - '0';
      // Takes at most three digits: \101 gives 65, and \777 gives 511, which the mask below cuts
      // to 255.
      for (int digits = 1; digits < 3 && i < text.size() && isOctalDigit(text[i]); ++digits) value = value * 8 + (text[i++] - '0');
      out += static_cast<char>(value & 0xFF);
    } else if (escape == 'n' || escape == 'N') {
      out += '\n';
    } else if (escape == 'r' || escape == 'R') {
      out += '\r';
    } else if (escape == 't' || escape == 'T') {
      out += '\t';
    } else if (escape == 'x' || escape == 'X') {
      // At most two digits are read, so \x414 is byte 65 followed by the character 4.
      int value = 0;
      for (int digits = 0; digits < 2 && i < text.size() && isHexDigit(text[i]); ++digits) value = value * 16 + hexDigitValue(text[i++]);
      out += static_cast<char>(value);
    } else if (escape == 'u' || escape == 'U') {
      int digits = 0;
      char16_t unit = 0;
      for (; digits < 4 && i < text.size() && isHexDigit(text[i]); ++digits) {
        unit = static_cast<char16_t>(unit * 16 + hexDigitValue(text[i++]));
      }
      if (digits > 0) out += wideToUtf8(&unit, 1);
    } else {
      // Any other escaped character stands for itself, which covers the backslash and both quotes.
      out += escape;
    }
  }
}

TypedValue* Types::emitStringLiteral(void* node) {
  std::string text;
  decodeStringLiteral(text, node);
  // A cstr literal is a C string: a zero byte (an escape of 0, or one in
  // the source itself) would end it wherever it is read, so it ends here,
  // and says so.
  if (const size_t zero = text.find('\0'); zero != std::string::npos) {
    report(2, "string literal holds a zero byte; it is cut there.");
    // For "ab\0cd" the zero is found at index 2, which leaves "ab".
    text.resize(zero);
  }
  return cstrLiteral(text);
}

}  // namespace quarix
