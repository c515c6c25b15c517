// Binary operators are parsed from one precedence table; the grammar's rules,
// one per level, are the reference. Both must give the same tree (every
// node's type, text, token, line, column and token span), the same errors
// and the same recovery, on well-formed programs and on broken ones.
#include "grammar_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace quarix::test {
namespace {

struct ParseRecord {
  std::string nodes;
  std::string errors;
  int errorCount = 0;
};

// Token objects are numbered in order of first appearance, so two parses of
// one text compare by which token each node carries, not by address.
void appendNodes(SyntaxNode node, int depth, std::map<const void*, int>& tokenNumbers, std::string& out) {
  out.append(static_cast<size_t>(depth), ' ');
  if (node == nullptr) {
    out += "null\n";
    return;
  }
  const void* token = node->getToken(node);
  const int tokenNumber =
      token == nullptr ? -1 : tokenNumbers.emplace(token, static_cast<int>(tokenNumbers.size())).first->second;
  auto* common = static_cast<pANTLR3_COMMON_TREE>(node->super);
  std::ostringstream line;
  line << nodeType(node) << " '" << escapedText(nodeText(node)) << "' " << nodeLine(node) << ':'
       << node->getCharPositionInLine(node) << " token " << tokenNumber << " span " << common->startIndex << '-'
       << common->stopIndex << (node->isNilNode(node) ? " nil" : "") << '\n';
  out += line.str();
  for (int i = 0; i < nodeChildCount(node); ++i) appendNodes(nodeChild(node, i), depth + 1, tokenNumbers, out);
}

ParseRecord parseRecord(const std::string& source, const std::filesystem::path& folder, bool levelRules) {
  RecordingHooks hooks;
  hooks.includeFolder = folder;
  ScriptParser parser(hooks);
  parser.useOperatorLevelRules(levelRules);
  SyntaxNode root = parser.parse(source, "test");
  ParseRecord record;
  std::map<const void*, int> tokenNumbers;
  appendNodes(root, 0, tokenNumbers, record.nodes);
  for (const RecognitionError& error : hooks.errors) {
    std::ostringstream line;
    line << error.kind << ' ' << error.line << ':' << error.charPositionInLine << " '" << error.tokenText
         << "' expected " << error.expectedToken << " at end " << error.atEndOfInput << " " << error.message;
    for (int type : error.expectedSet) line << ' ' << type;
    record.errors += line.str() + '\n';
  }
  record.errorCount = parser.errorCount();
  return record;
}

void expectSameParse(const std::string& source, const std::filesystem::path& folder, const std::string& what) {
  const ParseRecord table = parseRecord(source, folder, false);
  const ParseRecord levels = parseRecord(source, folder, true);
  EXPECT_EQ(table.errorCount, levels.errorCount) << what;
  EXPECT_EQ(table.errors, levels.errors) << what;
  EXPECT_EQ(table.nodes, levels.nodes) << what;
}

// Each expression is tried as an assignment, a printed list, a condition, a
// loop head, call arguments and inside parentheses under a tighter operator,
// so recovery meets different follow sets.
const char* const kExpressions[] = {
    "a + b * c - d / e % f",
    "a * b + c * d",
    "a - b - c + d",
    "a || b && c | d ^ e & f == g != h < i <= j > k >= l << m >> n",
    "a >> b << c >= d > e <= f < g != h == i & j ^ k | l && m || n",
    "NOT a AND b OR c XOR NOT d",
    "a AND NOT b == c",
    "NOT a || b",
    "-a + +b * !c - ~d",
    "(a + b) * (c - d)",
    "f(a, b + 1)[2].x + y.z(3) * INT(w)",
    "x++ + --y * z--",
    "{1, a + b, {c}}",
    "\"s\" + 1.5 + 0x1F + 0b101",
    "a AND NOT",
    "a + ",
    "* b",
    "a || NOT b",
    "NOT NOT a",
    "a == (b",
    "a + (b * c",
    "a + ) * b",
    "a OR ) * c",
    "a AND ] + b",
    "a +* b",
    "a AND AND b",
    "a ++ b",
    "a * , b",
    "NOT ) AND b * c",
    "(a + NOT b) * c",
    "a < b < c < ",
};

TEST(OperatorTable, ExpressionsInEveryPositionParseAsTheLevelRulesDo) {
  for (const char* expression : kExpressions) {
    const std::string e = expression;
    const std::string source = "x = " + e + "\nPRINTLN " + e + ", 1\nIF " + e + "\nEND IF\nLOOP " + e +
                               "\nEND LOOP\nf(" + e + ", " + e + ")\ny = 2 * (" + e + ") * 3\n";
    expectSameParse(source, ".", e);
  }
}

std::vector<std::filesystem::path> scriptFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(QUARIX_SCRIPTS_DIR)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".q" || extension == ".qs" || extension == ".inc")) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(OperatorTable, EveryTestScriptParsesAsTheLevelRulesDo) {
  const std::vector<std::filesystem::path> files = scriptFiles();
  ASSERT_GT(files.size(), 50u) << "the test scripts were not found under " << QUARIX_SCRIPTS_DIR;
  for (const std::filesystem::path& path : files) expectSameParse(fileText(path), path.parent_path(), path.string());
}

// Broken programs made from the test scripts by inserting operators and
// brackets and cutting characters: recovery must go the same way.
TEST(OperatorTable, DamagedScriptsRecoverAsTheLevelRulesDo) {
  const std::vector<std::filesystem::path> files = scriptFiles();
  ASSERT_FALSE(files.empty());
  const char* const inserts[] = {"+", "-", "*", "(", ")", " NOT ", " AND ", "||", "==", "[", "]", ",",
                                 ".", "++", "{", "}", "=", "\n", "!", "<<", " OR ", "&", "<="};
  std::mt19937 random(17);
  int withErrors = 0;
  for (int round = 0; round < 400; ++round) {
    const std::filesystem::path& path = files[random() % files.size()];
    std::string text = fileText(path);
    if (text.empty()) continue;
    for (int change = 0; change < 1 + static_cast<int>(random() % 3); ++change) {
      const size_t at = random() % text.size();
      if (random() % 3 == 0) {
        text.erase(at, 1 + random() % 4);
      } else {
        text.insert(at, inserts[random() % std::size(inserts)]);
      }
      if (text.empty()) text = "x";
    }
    const ParseRecord table = parseRecord(text, path.parent_path(), false);
    if (table.errorCount > 0) ++withErrors;
    expectSameParse(text, path.parent_path(), path.string() + " damaged, round " + std::to_string(round));
  }
  EXPECT_GT(withErrors, 200) << "too few damaged scripts had syntax errors to test recovery";
}

}  // namespace
}  // namespace quarix::test
