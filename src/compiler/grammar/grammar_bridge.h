/* Calls from the generated lexer and parser (C) into the parse session (C++).
 * The session pointer is the ScriptParser that owns the lexer and parser; it
 * may be null when a lexer runs on its own, and then every call does nothing. */
#ifndef QUARIX_GRAMMAR_BRIDGE_H
#define QUARIX_GRAMMAR_BRIDGE_H

#include <antlr3.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The 171 token names, indexed by token type. */
pANTLR3_UINT8* quarixTokenNameTable(void);

/* An INCLUDE (once false) or INCLUDE_ONCE line with its string literal as
 * written; depth is the number of suspended streams. Returns the stream to
 * read next, or null to go on after the include line. */
pANTLR3_INPUT_STREAM quarixOpenInclude(void* session, ANTLR3_BOOLEAN once, const char* literal, ANTLR3_UINT32 depth);

/* DEFINE base class: finds the base and declares the class; returns it. */
void* quarixDefineClass(void* session, const char* baseName, const char* className);

/* INSTANCE class name: declares the instance's class and the class named
 * after the instance, and the member of the enclosing class when there is
 * one; returns the instance's class. */
void* quarixDeclareInstance(void* session, void* enclosingClass, const char* className, const char* instanceName);

/* A finished METHOD or EVENT: the pending member of the current class (when
 * there is one), then the queued declaration. */
void quarixQueueFunction(void* session, pANTLR3_BASE_TREE node, void* currentClass, const char* name, ANTLR3_BOOLEAN isEvent);

/* The parse ran out of its stack budget for nested blocks and expressions. */
void quarixReportNestingTooDeep(void* session);

/* A finished variable definition inside a PROPERTY. */
void quarixDeclarePendingMember(void* session, pANTLR3_BASE_TREE node, void* ownerClass, const char* name);

#ifdef __cplusplus
}
#endif

#endif
