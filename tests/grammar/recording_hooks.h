// Parser hooks that record every call as a line of text, hand out fake class
// pointers, and serve includes from a table of files (or from the disk).
#pragma once

#include "compiler/grammar/parser_hooks.h"
#include "compiler/grammar/recognition_error.h"
#include "compiler/grammar/syntax_tree.h"
#include "compiler/grammar/token_types.h"

#include <filesystem>
#include <fstream>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quarix::test {

// The calls list holds the hook calls in the order the parser made them, and tests compare it as
// text. Declared classes and names included once last as long as the object, so a second parse
// with the same hooks still sees them.
class RecordingHooks : public ParserHooks {
public:
  // Included files by name (the literal without its delimiters).
  std::map<std::string, std::string> files;
  // When set, names missing from `files` are read from this folder.
  std::filesystem::path includeFolder;

  std::vector<std::string> calls;
  // Keeps the whole error for callers that print its details; calls gets just a one-line summary
  // of it.
  std::vector<RecognitionError> errors;

  std::optional<IncludedSource> parserInclude(const std::string& literal) override {
    // Logged before the lookup, so an include that finds no file is recorded too.
    calls.push_back("include " + literal);
    return open(literal);
  }

  std::optional<IncludedSource> parserIncludeOnce(const std::string& literal) override {
    calls.push_back("include_once " + literal);
    const std::string name = unquoted(literal);
    // The name is marked as taken before the file is opened, so a second request gets nothing even
    // if the first found no file. Plain includes neither check nor fill this set.
    if (!includedOnce_.insert(name).second) return std::nullopt;
    return open(literal);
  }

  TypeDescriptor* parserFindClass(const std::string& name) override {
    // The lookup is case-sensitive and relies on the caller for lower-casing: a class stored as
    // button is not found as Button.
    auto found = classes_.find(name);
    TypeDescriptor* result = found == classes_.end() ? nullptr : found->second;
    calls.push_back("findClass " + name + " -> " + className(result));
    return result;
  }

  TypeDescriptor* parserDeclareClass(const std::string& name, TypeDescriptor* base) override {
    // Fake descriptors: distinct addresses that are never dereferenced.
    auto* made = reinterpret_cast<TypeDescriptor*>(&classNames_.emplace_back(name));
    // Declaring a name again redirects later lookups to the new descriptor, while pointers handed
    // out earlier keep their own string.
    classes_[name] = made;
    calls.push_back("declareClass " + name + " : " + className(base));
    return made;
  }

  MemberRecord* parserDeclareInstanceMember(TypeDescriptor* owner, const std::string& name,
                                            TypeDescriptor* instanceClass) override {
    calls.push_back("declareInstanceMember " + className(owner) + "." + name + " : " + className(instanceClass));
    // The result is null for each member hook; the recorded line is the only trace of the
    // declaration.
    return nullptr;
  }

  MemberRecord* parserDeclarePendingMember(SyntaxNode node, TypeDescriptor* owner, const std::string& name) override {
    calls.push_back("declarePendingMember " + className(owner) + "." + name + " " + treeToString(node));
    return nullptr;
  }

  void parserAddMethodDeclaration(SyntaxNode node, TypeDescriptor* owner) override {
    // Child 0 of the declaration node is its name as written in the source, so METHOD After in
    // class outer gives "addMethodDeclaration outer After".
    calls.push_back("addMethodDeclaration " + className(owner) + " " + nodeText(nodeChild(node, 0)));
  }

  void parserAddEventDeclaration(SyntaxNode node, TypeDescriptor* owner) override {
    calls.push_back("addEventDeclaration " + className(owner) + " " + nodeText(nodeChild(node, 0)));
  }

  void reportRecognitionError(const RecognitionError& error) override {
    errors.push_back(error);
    calls.push_back("error " + error.streamName + ":" + std::to_string(error.line) + " " +
                    recognitionKindMessage(error));
  }

  // The name a fake descriptor was declared with; "none" for null.
  std::string className(TypeDescriptor* type) const {
    if (type == nullptr) return "none";
    // Undoes the cast made in parserDeclareClass, so it accepts only pointers from there, and only
    // while the hooks object that made them is alive.
    return *reinterpret_cast<const std::string*>(type);
  }

private:
  static std::string unquoted(const std::string& literal) {
    // Text shorter than two characters cannot have both delimiters and is returned whole.
    // Otherwise the first and last characters are dropped without a check of what they are.
    if (literal.size() < 2) return literal;
    return literal.substr(1, literal.size() - 2);
  }

  std::optional<IncludedSource> open(const std::string& literal) {
    const std::string name = unquoted(literal);
    auto found = files.find(name);
    // The table wins over the disk, so a test can replace a file that also exists in
    // includeFolder.
    if (found != files.end()) return IncludedSource{name, found->second};
    if (includeFolder.empty()) return std::nullopt;
    std::ifstream in(includeFolder / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return IncludedSource{name, bytes.str()};
  }

  std::set<std::string> includedOnce_;
  std::map<std::string, TypeDescriptor*> classes_;
  // Owns the strings that the fake descriptors point to. It has to be a deque: emplace_back leaves
  // existing elements where they are, whereas a growing vector would move them and break the
  // pointers in classes_ and in syntax trees.
  std::deque<std::string> classNames_;
};

}  // namespace quarix::test
