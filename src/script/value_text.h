#pragma once
// The texts by which the engine shows a type code or a value in its dumps
// and messages. All results are UTF-8.

#include <cstdint>
#include <string>

#include "script/type_code.h"
#include "script/var.h"

namespace quarix {

// Finds the name of the type descriptor of a code that is not a basic type,
// in the layer that the calling thread runs. The runtime host installs it
// in the service registry.
class TypeNameLookup {
public:
  virtual ~TypeNameLookup() = default;
  // False when there is no running layer or no such descriptor.
  virtual bool nameOf(TypeCode code, std::string* name) = 0;
};

// "variant", then (for a non-null pointer) "-" and the type's name: the
// basic names, or the descriptor name through the lookup, "-unknown" when
// that finds none.
std::string typeCodeName(const TypeCode* code);
std::string typeCodeName(const VAR* box);
std::string typeCodeName(std::nullptr_t);

// The value's text by its type code: numbers as printf prints them, a string
// as its escaped text between apostrophes; "" for codes outside bool..string
// and for a null box.
std::string varToText(const VAR* box);

// The text of element `index` of an array of values of type `code` that
// starts at `base` (string and var elements are pointers). Used by the
// compiler's value dumps.
std::string valueDebugText(TypeCode code, const void* base, int32_t index);

}  // namespace quarix
