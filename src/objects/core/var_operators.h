#pragma once
// The operators of the script type var. A binary operator finds one common
// type for its operands, converts both with convertNumber and operates in
// that type. Every var result is a new box that the caller owns; a null
// operand never faults.

#include <cstdint>

#include "script/type_code.h"
#include "script/var.h"

namespace quarix {

// The common type of two operand codes (none when one is not a number type).
TypeCode commonType(TypeCode a, TypeCode b);

VAR* varAdd(const VAR* a, const VAR* b);         // pl
VAR* varBitAnd(const VAR* a, const VAR* b);      // an
VAR* varDivide(const VAR* a, const VAR* b);      // dv
VAR* varRemainder(const VAR* a, const VAR* b);   // rm
VAR* varMultiply(const VAR* a, const VAR* b);    // ml
VAR* varBitOr(const VAR* a, const VAR* b);       // or
VAR* varShiftLeft(const VAR* a, const VAR* b);   // ls
VAR* varShiftRight(const VAR* a, const VAR* b);  // rs
VAR* varSubtract(const VAR* a, const VAR* b);    // mi
VAR* varBitXor(const VAR* a, const VAR* b);      // eo

bool varEq(const VAR* a, const VAR* b);
bool varNe(const VAR* a, const VAR* b);
bool varLt(const VAR* a, const VAR* b);
bool varLe(const VAR* a, const VAR* b);
bool varGt(const VAR* a, const VAR* b);
bool varGe(const VAR* a, const VAR* b);
bool varAnd(const VAR* a, const VAR* b);  // aa
bool varOr(const VAR* a, const VAR* b);   // oo
bool varXor(const VAR* a, const VAR* b);  // ee

VAR* varNegate(const VAR* a);      // ng
VAR* varComplement(const VAR* a);  // co
bool varNot(const VAR* a);         // nt

void varAssign(VAR** variable, const VAR* value);          // aS
void varAddAssign(VAR** variable, const VAR* value);       // pL
void varDivideAssign(VAR** variable, const VAR* value);    // dV
void varMultiplyAssign(VAR** variable, const VAR* value);  // mL
void varSubtractAssign(VAR** variable, const VAR* value);  // mI
void varDestroy(VAR* value);                               // D1

// A new box holding a copy of the value (a string copied); null for null.
VAR* copyBoxedVar(const VAR* value);

}  // namespace quarix
