#include "reference_writer.h"

#include <llvm/IR/Constants.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string_view>

#include "compiler/codegen/types.h"
#include "host/quarix_event.h"
#include "script/type_code.h"

namespace quarix {

namespace {

bool named(std::string_view name) { return !name.empty(); }

// Upper-case names are the engine's own: scripts cannot name them.
bool reachable(std::string_view name) {
  return named(name) && std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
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

// "on_name(parameters)" of a handler name the engine posts, else "on_name()".
std::string eventSignature(const std::string& name) {
  for (int32_t kind = 0; kind < kEventKindCount; ++kind) {
    if (name == kHandlerNames[static_cast<size_t>(kind)]) {
      return name + "(" + payloadParameters(payloadShapeOf(kind)) + ")";
    }
  }
  return name + "()";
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

enum class PageKind { Class, EngineClass, ValueType };

struct Page {
  const TypeDescriptor* type;
  PageKind kind;
};

std::string pageFile(const TypeDescriptor& type) { return type.name + ".md"; }

void writeSection(std::ostringstream& out, const char* title, std::vector<Line> lines) {
  if (lines.empty()) return;
  std::sort(lines.begin(), lines.end());
  // Overloads a script cannot tell apart (a text parameter of either string
  // type) read alike: one line for them.
  lines.erase(std::unique(lines.begin(), lines.end(),
                          [](const Line& a, const Line& b) { return a.text == b.text; }),
              lines.end());
  out << "\n## " << title << "\n\n";
  for (const Line& line : lines) out << "- `" << line.text << "`\n";
}

class Writer {
public:
  Writer(Types& types, const ClassNotes& notes) : types_(types), notes_(notes) {}

  ReferencePages write() {
    collectPages();
    for (const Page& page : pages_) {
      if (!notes_.byName.contains(page.type->name)) {
        result_.errors.push_back("no description for '" + page.type->name + "'");
      }
    }
    for (const auto& entry : notes_.byName) {
      const std::string& name = entry.first;
      const bool paged = std::any_of(pages_.begin(), pages_.end(), [&](const Page& page) { return page.type->name == name; });
      if (!paged) {
        result_.errors.push_back("line " + std::to_string(entry.second.line) + ": '" + name + "' is no page of the reference");
      }
    }
    for (const Page& page : pages_) result_.files[pageFile(*page.type)] = typePage(page);
    result_.files["index.md"] = index();
    result_.files["events.md"] = events();
    return std::move(result_);
  }

private:
  // The classes and value types a script names, then the engine's own
  // classes it reaches through the globals or as bases, members, parameters
  // or results of those: each in turn, until none is new.
  void collectPages() {
    std::set<const TypeDescriptor*> seen;
    std::vector<const TypeDescriptor*> pending;
    auto consider = [&](const TypeDescriptor* type) {
      if (type == nullptr || !named(type->name) || !seen.insert(type).second) return;
      if (type->kind == TypeKind::klass) {
        pages_.push_back({type, reachable(type->name) ? PageKind::Class : PageKind::EngineClass});
        pending.push_back(type);
      } else if (type->kind == TypeKind::basic && !type->fields.empty() && reachable(type->name)) {
        pages_.push_back({type, PageKind::ValueType});
      }
    };
    auto considerReachable = [&](const TypeDescriptor* type) {
      if (type != nullptr && reachable(type->name)) consider(type);
    };
    for (const auto& [code, type] : types_.builtinTypes) considerReachable(type);
    for (const TypeDescriptor* type : types_.builtinClasses) considerReachable(type);
    for (const TypeDescriptor* type : types_.userTypes) considerReachable(type);
    for (const ProgramGlobal& global : kProgramGlobals) consider(types_.typeDescriptor(global.code));
    while (!pending.empty()) {
      const TypeDescriptor* type = pending.back();
      pending.pop_back();
      for (const TypeDescriptor* base : type->bases) consider(base);
      for (const MemberRecord* member : type->members) {
        if (!reachable(member->name)) continue;
        if (const TypeDescriptor* functor = types_.methodFunctorOf(member)) {
          for (TypeCode code : functor->paramCodes) consider(types_.typeDescriptor(code));
          consider(types_.typeDescriptor(functor->returnCode));
        } else {
          consider(types_.typeDescriptor(member->code));
        }
      }
    }
    std::sort(pages_.begin(), pages_.end(), [](const Page& a, const Page& b) { return a.type->name < b.type->name; });
  }

  std::string link(const TypeDescriptor& type) const { return "[`" + type.name + "`](" + pageFile(type) + ")"; }

  std::string description(const TypeDescriptor& type) const {
    const auto found = notes_.byName.find(type.name);
    return found == notes_.byName.end() ? std::string() : found->second.description;
  }

  std::string typePage(const Page& page) {
    const TypeDescriptor& type = *page.type;
    std::ostringstream out;
    out << "# " << type.name << "\n\n" << description(type) << "\n\n";
    const auto note = notes_.byName.find(type.name);
    if (note != notes_.byName.end()) out << "- Subsystem: " << note->second.subsystem << "\n";
    switch (page.kind) {
      case PageKind::Class: out << "- A class scripts name and derive from.\n"; break;
      case PageKind::EngineClass:
        out << "- The engine's own class: scripts cannot name it (names are lower-cased), and reach it\n"
               "  through a global object or as the base of a class they name.\n";
        break;
      case PageKind::ValueType: out << "- A value type: assigning one copies its fields.\n"; break;
    }
    if (!type.bases.empty()) {
      out << "- Base class: ";
      for (size_t i = 0; i < type.bases.size(); ++i) out << (i ? ", " : "") << link(*type.bases[i]);
      out << "\n";
    }
    for (const ProgramGlobal& global : kProgramGlobals) {
      if (types_.typeDescriptor(global.code) == &type) out << "- Global object: `" << global.name << "`\n";
    }
    std::vector<Line> constants;
    for (const ConstantRecord* constant : type.constants) {
      if (!reachable(constant->name)) continue;
      std::string text = constant->name + ": " + types_.scriptTypeName(constant->code);
      const std::string value = constantValue(types_, *constant);
      if (!value.empty()) text += " = " + value;
      constants.push_back({constant->name, text});
    }
    std::vector<Line> members;
    std::vector<Line> methods;
    std::vector<Line> events;
    for (const MemberRecord* member : type.members) {
      if (!reachable(member->name)) continue;
      if (const TypeDescriptor* functor = types_.methodFunctorOf(member)) {
        methods.push_back({member->name, signature(types_, member->name, *functor, true)});
      } else if (member->isEvent) {
        events.push_back({member->name, eventSignature(member->name)});
      } else {
        std::string text = member->name + ": " + types_.scriptTypeName(member->code);
        if (member->isInstance) text += " (instance)";
        members.push_back({member->name, text});
      }
    }
    std::vector<Line> fields;
    for (const MemberRecord* field : type.fields) {
      if (reachable(field->name)) fields.push_back({field->name, field->name + ": " + types_.scriptTypeName(field->code)});
    }
    writeSection(out, "Constants", constants);
    writeSection(out, "Members", members);
    writeSection(out, "Fields", fields);
    writeSection(out, "Methods", methods);
    writeSection(out, "Events", events);
    if (!type.bases.empty()) {
      out << "\nThe members and methods of the base classes are reached as well.\n";
    }
    return out.str();
  }

  std::string index() const {
    std::ostringstream out;
    out << "# Script reference\n\n"
           "These pages are generated: do not edit them. Each page gives a class a\n"
           "script can reach with its base classes, constants, members, fields,\n"
           "methods and events; the one-line descriptions and subsystems come from\n"
           "`tools/reference/class_notes.txt`. Regenerate the pages after a change to\n"
           "the built-in types with `cmake --build build --target reference_pages`;\n"
           "the test `docs/reference` fails while they are out of date.\n\n"
           "The events the engine posts, with their parameters, are on [events](events.md).\n";
    out << "\n## Global objects\n\n"
           "Every program finds these objects defined.\n\n";
    for (const ProgramGlobal& global : kProgramGlobals) {
      const TypeDescriptor* type = types_.typeDescriptor(global.code);
      if (type == nullptr) continue;
      out << "- `" << global.name << "`: " << link(*type) << ": " << description(*type) << "\n";
    }
    for (const std::string& subsystem : notes_.subsystems) {
      std::ostringstream entries;
      for (const Page& page : pages_) {
        const auto note = notes_.byName.find(page.type->name);
        if (note == notes_.byName.end() || note->second.subsystem != subsystem) continue;
        entries << "- " << link(*page.type);
        if (page.kind == PageKind::EngineClass) entries << " (engine class)";
        if (page.kind == PageKind::ValueType) entries << " (value type)";
        entries << ": " << note->second.description << "\n";
      }
      if (!entries.str().empty()) out << "\n## " << subsystem << "\n\n" << entries.str();
    }
    return out.str();
  }

  static std::string events() {
    std::vector<std::string> lines;
    for (int32_t kind = 0; kind < kEventKindCount; ++kind) lines.push_back(eventSignature(kHandlerNames[static_cast<size_t>(kind)]));
    std::sort(lines.begin(), lines.end());
    std::ostringstream out;
    out << "# Events\n\n"
           "Delivering an event calls the script's handlers of its name with the\n"
           "object it is aimed at (when there is one) and then these parameters.\n"
           "Events are not declared per class: any class may handle any of them.\n\n";
    for (const std::string& line : lines) out << "- `" << line << "`\n";
    out << "\nBack to the [index](index.md).\n";
    return out.str();
  }

  Types& types_;
  const ClassNotes& notes_;
  std::vector<Page> pages_;
  ReferencePages result_;
};

}  // namespace

ReferencePages scriptReference(const ClassNotes& notes) {
  Types types;
  types.beginModule("reference");
  types.pushScope();
  types.declareBuiltinTypes();
  types.layoutPendingClasses(true);
  return Writer(types, notes).write();
}

}  // namespace quarix
