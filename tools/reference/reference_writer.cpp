#include "reference_writer.h"

#include <llvm/IR/Constants.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "compiler/codegen/types.h"
#include "host/quarix_event.h"
#include "script/type_code.h"

namespace quarix {

namespace {

// Upper-case names are the engine's own: scripts cannot reach them.
bool reachable(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

struct Line {
  std::string name;
  std::string text;
  bool operator<(const Line& other) const { return name != other.name ? name < other.name : text < other.text; }
};

std::string constantValue(const Types& types, const ConstantRecord& constant) {
  if (const auto* real = llvm::dyn_cast_or_null<llvm::ConstantFP>(constant.value ? constant.value->value : nullptr)) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.9g", real->getValueAPF().convertToDouble());
    return buffer;
  }
  const std::string text = types.constantText(constant.value);
  return text == "(unknown)" ? std::string() : text;
}

// "name(type, type): result", the receiver left out.
std::string signature(const Types& types, const std::string& name, const TypeDescriptor& functor, bool method) {
  std::string text = name + "(";
  const size_t first = method && !functor.paramCodes.empty() ? 1 : 0;
  for (size_t i = first; i < functor.paramCodes.size(); ++i) {
    if (i > first) text += ", ";
    text += types.scriptTypeName(functor.paramCodes[i]);
  }
  if (functor.variadic) text += functor.paramCodes.size() > first ? ", ..." : "...";
  text += ")";
  if (functor.returnCode != kTypeVoid) text += ": " + types.scriptTypeName(functor.returnCode);
  return text;
}

void writeSection(std::ostringstream& out, const char* title, std::vector<Line> lines) {
  if (lines.empty()) return;
  std::sort(lines.begin(), lines.end());
  // Overloads a script cannot tell apart (a text parameter of either string
  // type) read alike: one line for them.
  lines.erase(std::unique(lines.begin(), lines.end(),
                          [](const Line& a, const Line& b) { return a.text == b.text; }),
              lines.end());
  out << "\n" << title << ":\n\n";
  for (const Line& line : lines) out << "- `" << line.text << "`\n";
}

void writeType(std::ostringstream& out, Types& types, const TypeDescriptor& type) {
  out << "\n### " << type.name << "\n";
  std::vector<std::string> bases;
  for (const TypeDescriptor* base : type.bases) bases.push_back(base->name);
  if (!bases.empty()) {
    out << "\nBases: ";
    for (size_t i = 0; i < bases.size(); ++i) out << (i ? ", " : "") << "`" << bases[i] << "`";
    out << "\n";
  }
  std::vector<Line> constants;
  for (const ConstantRecord* constant : type.constants) {
    if (!reachable(constant->name)) continue;
    std::string text = constant->name + ": " + types.scriptTypeName(constant->code);
    const std::string value = constantValue(types, *constant);
    if (!value.empty()) text += " = " + value;
    constants.push_back({constant->name, text});
  }
  std::vector<Line> members;
  std::vector<Line> methods;
  std::vector<Line> events;
  for (const MemberRecord* member : type.members) {
    if (!reachable(member->name)) continue;
    if (const TypeDescriptor* functor = types.methodFunctorOf(member)) {
      methods.push_back({member->name, signature(types, member->name, *functor, true)});
    } else if (member->isEvent) {
      events.push_back({member->name, member->name});
    } else {
      std::string text = member->name + ": " + types.scriptTypeName(member->code);
      if (member->isInstance) text += " (instance)";
      members.push_back({member->name, text});
    }
  }
  std::vector<Line> fields;
  for (const MemberRecord* field : type.fields) {
    if (reachable(field->name)) fields.push_back({field->name, field->name + ": " + types.scriptTypeName(field->code)});
  }
  writeSection(out, "Constants", constants);
  writeSection(out, "Members", members);
  writeSection(out, "Fields", fields);
  writeSection(out, "Methods", methods);
  writeSection(out, "Events", events);
}

// The handler's parameters after the object it is aimed at, by payload.
const char* payloadParameters(PayloadShape shape) {
  switch (shape) {
    case PayloadShape::None: return "";
    case PayloadShape::Text: return "text: string";
    case PayloadShape::PointButtons: return "x: int, y: int, buttons: int";
    case PayloadShape::PointButtonsDelta: return "x: int, y: int, buttons: int, delta: int";
    case PayloadShape::RawPoint: return "x: int, y: int, buttons: int, device: int";
    case PayloadShape::RawPointDelta: return "x: int, y: int, buttons: int, device: int, delta: int";
    case PayloadShape::Key: return "key: int, modifiers: int";
    case PayloadShape::PenPoint: return "x: int, y: int";
    case PayloadShape::PenPressure: return "x: int, y: int, pressure: real";
    case PayloadShape::PenGesture: return "x: int, y: int, gesture: int";
    case PayloadShape::Progress: return "done: int, total: int";
    case PayloadShape::Touch: return "x: int, y: int, width: int, height: int, id: int";
    case PayloadShape::Drop: return "x: int, y: int, format: string, text: string";
    case PayloadShape::Request: return "request: object";
  }
  return "";
}

// The objects every program finds defined (Layer::declareProgramGlobals):
// their classes are the engine's own, reached through these names.
struct ProgramGlobal {
  const char* name;
  TypeCode code;
};
constexpr ProgramGlobal kProgramGlobals[] = {
    {"io", kClassIo},
    {"program", kClassProgram},
    {"servicemanager", kClassServiceManager},
    {"system", kClassSystem},
    {"window", kClassWindow},
};

// The engine's own classes a script reaches through the globals: their
// classes, those classes' bases and the classes of their members, in turn.
std::vector<const TypeDescriptor*> classesReachedThroughGlobals(Types& types, const std::set<const TypeDescriptor*>& listed) {
  std::vector<const TypeDescriptor*> found;
  std::set<const TypeDescriptor*> seen(listed);
  std::vector<const TypeDescriptor*> pending;
  auto visit = [&](const TypeDescriptor* type) {
    if (type == nullptr || type->kind != TypeKind::klass || !seen.insert(type).second) return;
    found.push_back(type);
    pending.push_back(type);
  };
  for (const ProgramGlobal& global : kProgramGlobals) visit(types.typeDescriptor(global.code));
  while (!pending.empty()) {
    const TypeDescriptor* type = pending.back();
    pending.pop_back();
    for (const TypeDescriptor* base : type->bases) visit(base);
    for (const MemberRecord* member : type->members) {
      if (reachable(member->name) && types.methodFunctorOf(member) == nullptr) visit(types.typeDescriptor(member->code));
    }
  }
  std::sort(found.begin(), found.end(), [](const TypeDescriptor* a, const TypeDescriptor* b) { return a->name < b->name; });
  return found;
}

}  // namespace

std::string scriptReference() {
  Types types;
  types.beginModule("reference");
  types.pushScope();
  types.declareBuiltinTypes();
  types.layoutPendingClasses(true);

  std::set<const TypeDescriptor*> seen;
  std::vector<const TypeDescriptor*> classes;
  std::vector<const TypeDescriptor*> values;
  auto consider = [&](const TypeDescriptor* type) {
    if (type == nullptr || !seen.insert(type).second || !reachable(type->name)) return;
    if (type->kind == TypeKind::klass) {
      classes.push_back(type);
    } else if (type->kind == TypeKind::basic && !type->fields.empty()) {
      values.push_back(type);
    }
  };
  for (const auto& [code, type] : types.builtinTypes) consider(type);
  for (const TypeDescriptor* type : types.builtinClasses) consider(type);
  for (const TypeDescriptor* type : types.userTypes) consider(type);
  auto byName = [](const TypeDescriptor* a, const TypeDescriptor* b) { return a->name < b->name; };
  std::sort(classes.begin(), classes.end(), byName);
  std::sort(values.begin(), values.end(), byName);

  std::ostringstream out;
  out << "# Script reference\n\n"
         "This file is generated: do not edit it. It lists every built-in class a\n"
         "script can reach by name, with its bases, constants, members, fields and\n"
         "methods; the global objects every program finds and the engine's own\n"
         "classes (upper-case names) a script reaches through them; then the value\n"
         "types and the events the engine posts. Regenerate it after a change\n"
         "to the built-in types with\n"
         "`cmake --build build --target quarix_reference && build/quarix_reference docs/reference.md`;\n"
         "the test `docs/reference` fails while it is out of date.\n";
  out << "\n## Classes\n";
  for (const TypeDescriptor* type : classes) writeType(out, types, *type);
  out << "\n## Global objects\n\n"
         "Every program finds these objects defined; their classes are the\n"
         "engine's own (upper-case names a script cannot name), listed after them\n"
         "with the engine classes their members lead to.\n\n";
  for (const ProgramGlobal& global : kProgramGlobals) {
    const TypeDescriptor* type = types.typeDescriptor(global.code);
    out << "- `" << global.name << "`: `" << (type ? type->name : std::string("?")) << "`\n";
  }
  std::set<const TypeDescriptor*> listed(classes.begin(), classes.end());
  for (const TypeDescriptor* type : classesReachedThroughGlobals(types, listed)) writeType(out, types, *type);
  out << "\n## Value types\n";
  for (const TypeDescriptor* type : values) writeType(out, types, *type);

  std::vector<Line> events;
  for (int32_t kind = 0; kind < kEventKindCount; ++kind) {
    const std::string name = kHandlerNames[static_cast<size_t>(kind)];
    events.push_back({name, name + "(" + payloadParameters(payloadShapeOf(kind)) + ")"});
  }
  std::sort(events.begin(), events.end());
  out << "\n## Events\n\n"
         "Delivering an event calls the script's handlers of its name with the\n"
         "object it is aimed at (when there is one) and then these parameters.\n"
         "Events are not declared per class: any class may handle any of them.\n\n";
  for (const Line& line : events) out << "- `" << line.text << "`\n";
  return out.str();
}

}  // namespace quarix
