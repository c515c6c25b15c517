#pragma once
// Declares natives from their C++ signatures: the script type codes of the
// result and the parameters come from the function's own type, so a
// signature is written once and a binding that disagrees with it does not
// compile.
//
//   NativeBinder bind(types);
//   bind.global<&stringLeft>("left");                      // string(string, int32)
//   bind.global<&stringSplit>("split", returns(mapOfString));
//   bind.global<&stringJoin>("join", params(mapOfString));  // the map parameter
//   bind.global<&printList>("print", more<ScriptString*>);  // (string, ...)
//   bind.global<&colorToString>("to", as<0, kTypeColor>);   // a uint32_t that is a color
//
//   NativeBinder timer(types, owner);                      // methods of `owner`
//   timer.method<&timerStart>("start");                    // void(TimerRecord*)
//   timer.method<&objectParent>("parent", returns(self));
//
// What a C++ type says on its own is in the AbiCode table below: the basic
// numbers, bool, strings, cstr, var, references to them (`int32_t*`,
// `ScriptString**`, `VAR**`, `char16_t*` for a string unit) and value types
// whose record registers a ValueTypeCode. Other types (maps, `void*`,
// layouts, records) say too little: a method's first such parameter is its
// receiver; the rest take their codes from `returns(code)` and
// `params(code, ...)`, whose count must be that of the positions left open.
// `as<position, code>` retypes a number that carries a value type (a color
// in a uint32_t, a datetime in an int64_t, an angle in a float), or a
// pointer to one; position kResult is the result. A C variadic native takes
// its argument count first (the compiler passes it): `more<T>` names the
// type of the values that follow the fixed ones.
//
// Constructors, destructors and property callbacks (`onSet<&f>()`) must be
// `void(Record*)`:
//   timer.constructor<&timerInit>();
//   types.declareProperty(owner, "interval", kTypeUint32, NativeBinder::onSet<&timerOnSetInterval>(), nullptr);

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "compiler/binding/declarations.h"
#include "compiler/binding/native_guard.h"
#include "script/script_string.h"
#include "script/var.h"

namespace quarix {

// ---- what each C++ type says ----

// A value type's record, by the code of its type (specialised next to the
// record).
template <typename Record>
struct ValueTypeCode;

template <typename T>
struct AbiCode {
  static constexpr bool known = false;
};

template <TypeCode Code>
struct FixedCode {
  static constexpr bool known = true;
  static constexpr bool fixed = true;
  static constexpr TypeCode value = Code;
  static TypeCode code(Declarations&) { return Code; }
};

// A pointer to a value of type Code (a reference, or a value type's operand).
template <TypeCode Code>
struct PointerCode {
  static constexpr bool known = true;
  static constexpr bool fixed = false;
  static TypeCode code(Declarations& types) { return types.pointerTypeOfCode(Code); }
};

template <> struct AbiCode<void> : FixedCode<kTypeVoid> {};
template <> struct AbiCode<bool> : FixedCode<kTypeBool> {};
template <> struct AbiCode<int8_t> : FixedCode<kTypeInt8> {};
template <> struct AbiCode<uint8_t> : FixedCode<kTypeUint8> {};
template <> struct AbiCode<int16_t> : FixedCode<kTypeInt16> {};
template <> struct AbiCode<uint16_t> : FixedCode<kTypeUint16> {};
template <> struct AbiCode<int32_t> : FixedCode<kTypeInt32> {};
template <> struct AbiCode<uint32_t> : FixedCode<kTypeUint32> {};
template <> struct AbiCode<int64_t> : FixedCode<kTypeInt64> {};
template <> struct AbiCode<uint64_t> : FixedCode<kTypeUint64> {};
template <> struct AbiCode<float> : FixedCode<kTypeReal32> {};
template <> struct AbiCode<double> : FixedCode<kTypeReal64> {};
template <> struct AbiCode<ScriptString*> : FixedCode<kTypeString> {};
template <> struct AbiCode<const ScriptString*> : FixedCode<kTypeString> {};
template <> struct AbiCode<const char*> : FixedCode<kTypeCstr> {};
template <> struct AbiCode<VAR*> : FixedCode<kTypeVar> {};
template <> struct AbiCode<const VAR*> : FixedCode<kTypeVar> {};
// A string's code unit, as its index operator hands it out.
template <> struct AbiCode<char16_t*> : PointerCode<kTypeUint16> {};

// A writable reference to a value of a fixed code: `int32_t*`, `ScriptString**`.
template <typename T>
  requires(AbiCode<T>::known && AbiCode<T>::fixed && !std::is_void_v<T>)
struct AbiCode<T*> : PointerCode<AbiCode<T>::value> {};

// A value type's operand, by its record.
template <typename Record>
  requires requires { ValueTypeCode<Record>::value; }
struct AbiCode<Record*> : PointerCode<ValueTypeCode<Record>::value> {};
template <typename Record>
  requires requires { ValueTypeCode<Record>::value; }
struct AbiCode<const Record*> : PointerCode<ValueTypeCode<Record>::value> {};

// The C++ number that carries a value of a value type passed by value.
template <TypeCode Code>
struct CarrierOf {
  using type = void;
};
template <> struct CarrierOf<kTypeColor> { using type = uint32_t; };
template <> struct CarrierOf<kTypeDatetime> { using type = int64_t; };
template <> struct CarrierOf<kTypeTimeUnix> { using type = int64_t; };
template <> struct CarrierOf<kTypeAngle32> { using type = float; };

// ---- the options of a binding ----

inline constexpr int kResult = -1;

struct Returns {
  TypeCode code;
};
constexpr Returns returns(TypeCode code) { return {code}; }

template <size_t Count>
struct Params {
  std::array<TypeCode, Count> codes;
};
template <typename... Codes>
constexpr Params<sizeof...(Codes)> params(Codes... codes) {
  return {{static_cast<TypeCode>(codes)...}};
}

template <int Position, TypeCode Code>
struct As {};
template <int Position, TypeCode Code>
inline constexpr As<Position, Code> as{};

template <typename Element>
struct More {};
template <typename Element>
inline constexpr More<Element> more{};

namespace binding {

template <typename F>
struct FunctionShape {
  static constexpr bool function = false;
};
template <typename R, typename... A>
struct FunctionShape<R (*)(A...)> {
  static constexpr bool function = true;
  static constexpr bool cVariadic = false;
  using Result = R;
  using Arguments = std::tuple<A...>;
};
template <typename R, typename... A>
struct FunctionShape<R (*)(A..., ...)> {
  static constexpr bool function = true;
  static constexpr bool cVariadic = true;
  using Result = R;
  using Arguments = std::tuple<A...>;
};

template <typename T>
struct IsReturns : std::is_same<T, Returns> {};
template <typename T>
struct IsParams : std::false_type {};
template <size_t N>
struct IsParams<Params<N>> : std::true_type {
  static constexpr size_t count = N;
};
template <typename T>
struct IsMore : std::false_type {};
template <typename E>
struct IsMore<More<E>> : std::true_type {
  using Element = E;
};
template <typename T>
struct IsAs : std::false_type {
  static constexpr int position = INT32_MIN;
  static constexpr TypeCode code = kTypeNone;
};
template <int P, TypeCode C>
struct IsAs<As<P, C>> : std::true_type {
  static constexpr int position = P;
  static constexpr TypeCode code = C;
};

// The code that `as` options give a position, or kTypeNone.
template <int Position, typename... Options>
constexpr TypeCode retypedCode() {
  TypeCode code = kTypeNone;
  ((IsAs<Options>::value && IsAs<Options>::position == Position ? (code = IsAs<Options>::code) : code), ...);
  return code;
}

template <int Position, typename... Options>
constexpr int retypeCount() {
  return ((IsAs<Options>::value && IsAs<Options>::position == Position ? 1 : 0) + ... + 0);
}

// Whether retyping a position of C++ type T as Code fits: T carries Code,
// or points to a carrier of it.
template <typename T, TypeCode Code>
constexpr bool retypeFits() {
  using Carrier = typename CarrierOf<Code>::type;
  if constexpr (std::is_void_v<Carrier>) {
    return false;
  } else {
    return std::is_same_v<T, Carrier> || std::is_same_v<T, Carrier*> || std::is_same_v<T, const Carrier*>;
  }
}

template <typename T, TypeCode Code>
TypeCode retyped(Declarations& types) {
  if constexpr (std::is_pointer_v<T>) {
    return types.pointerTypeOfCode(Code);
  } else {
    return Code;
  }
}

// How one position gets its code.
enum class Source { table, retyped, receiver, given };

template <typename T, int Position, bool IsMethod, typename... Options>
constexpr Source sourceOf() {
  if constexpr (retypedCode<Position, Options...>() != kTypeNone) {
    return Source::retyped;
  } else if constexpr (AbiCode<T>::known) {
    return Source::table;
  } else if constexpr (IsMethod && Position == 0 && std::is_pointer_v<T>) {
    return Source::receiver;
  } else {
    return Source::given;
  }
}

// Whether a position's `as` options are sound: at most one, and one that
// fits the C++ type.
template <typename T, int Position, typename... Options>
constexpr bool retypeSound() {
  constexpr TypeCode code = retypedCode<Position, Options...>();
  if constexpr (retypeCount<Position, Options...>() > 1) {
    return false;
  } else if constexpr (code == kTypeNone) {
    return true;
  } else {
    return retypeFits<T, code>();
  }
}

template <typename Option>
constexpr size_t paramsSize() {
  if constexpr (IsParams<Option>::value) {
    return IsParams<Option>::count;
  } else {
    return 0;
  }
}

template <typename Option>
constexpr bool moreElementKnown() {
  if constexpr (IsMore<Option>::value) {
    return AbiCode<typename IsMore<Option>::Element>::known;
  } else {
    return true;
  }
}

// What is wrong with a binding, if anything.
enum class BindFault {
  none,
  notAFunction,
  moreMismatch,      // `more<T>` on a plain function, or none on a C variadic one
  noCountFirst,      // a C variadic native without its int32_t count first
  moreUnknown,       // `more<T>` of a type the table does not know
  unknownOption,
  repeatedOption,    // two `returns` or two `params`
  badRetype,         // `as` twice on a position, or on a type that does not carry the code
  returnsMismatch,   // `returns` on a result the table knows, or none on one it does not
  paramsCount,       // `params` count unlike that of the parameters the table does not know
};

// The hidden argument count of a C variadic native, and the parameters after it.
template <typename S>
constexpr size_t skipOf() {
  if constexpr (S::function) {
    return S::cVariadic ? 1 : 0;
  } else {
    return 0;
  }
}
template <typename S>
constexpr size_t fixedOf() {
  if constexpr (S::function) {
    constexpr size_t all = std::tuple_size_v<typename S::Arguments>;
    return all >= skipOf<S>() ? all - skipOf<S>() : 0;
  } else {
    return 0;
  }
}

// The compile-time side of a binding: where each code comes from, and the
// fault of a binding that cannot be right.
template <auto Function, bool IsMethod, typename... Options>
struct Plan {
  using Shape = FunctionShape<decltype(Function)>;

  static constexpr size_t skip() { return skipOf<Shape>(); }

  template <size_t I, typename S = Shape>
  using Parameter = std::tuple_element_t<I + skipOf<S>(), typename S::Arguments>;

  template <size_t... I>
  static constexpr size_t givenCount(std::index_sequence<I...>) {
    return ((sourceOf<Parameter<I>, int(I), IsMethod, Options...>() == Source::given ? size_t{1} : size_t{0}) + ... +
            size_t{0});
  }
  template <size_t... I>
  static constexpr bool retypesSound(std::index_sequence<I...>) {
    return (retypeSound<Parameter<I>, int(I), Options...>() && ...) &&
           retypeSound<typename Shape::Result, kResult, Options...>();
  }

  static constexpr bool kMore = (IsMore<Options>::value || ...);
  static constexpr size_t kFixed = fixedOf<Shape>();
  static constexpr size_t kParams = (paramsSize<Options>() + ... + size_t{0});

  static constexpr BindFault check() {
    if constexpr (!Shape::function) {
      return BindFault::notAFunction;
    } else {
      using Arguments = typename Shape::Arguments;
      if constexpr (kMore != Shape::cVariadic) return BindFault::moreMismatch;
      if constexpr (Shape::cVariadic) {
        if constexpr (std::tuple_size_v<Arguments> == 0) {
          return BindFault::noCountFirst;
        } else if constexpr (!std::is_same_v<std::tuple_element_t<0, Arguments>, int32_t>) {
          return BindFault::noCountFirst;
        }
      }
      if constexpr (!(moreElementKnown<Options>() && ...)) return BindFault::moreUnknown;
      if constexpr (!((IsReturns<Options>::value || IsParams<Options>::value || IsMore<Options>::value ||
                       IsAs<Options>::value) &&
                      ...)) {
        return BindFault::unknownOption;
      }
      if constexpr ((IsReturns<Options>::value + ... + 0) > 1 || (IsParams<Options>::value + ... + 0) > 1) {
        return BindFault::repeatedOption;
      }
      if constexpr (!retypesSound(std::make_index_sequence<kFixed>())) return BindFault::badRetype;
      constexpr bool returnsGiven = (IsReturns<Options>::value || ...);
      constexpr bool resultOpen = sourceOf<typename Shape::Result, kResult, false, Options...>() == Source::given;
      if constexpr (returnsGiven != resultOpen) return BindFault::returnsMismatch;
      if constexpr (kParams != givenCount(std::make_index_sequence<kFixed>())) return BindFault::paramsCount;
      return BindFault::none;
    }
  }
};

}  // namespace binding

// A native's script name, as a string literal only: the text then lives as
// long as the process, and the native's guard keeps it for its log line.
struct BoundName {
  template <size_t N>
  consteval BoundName(const char (&literal)[N]) : text(literal) {}
  const char* text;
};

class NativeBinder {
public:
  // The receiver's pointer type is made when a method first needs it, as
  // declaring by hand would: type codes follow the order types are made in.
  explicit NativeBinder(Declarations& types, TypeDescriptor* owner = nullptr) : types_(types), owner_(owner) {}

  // A global native.
  template <auto Function, typename... Options>
  TypedValue* global(BoundName name, Options... options) {
    return declare<Function, false>(name.text, options...);
  }

  // A method of the binder's class: a first parameter that is a pointer the
  // table does not know is the receiver.
  template <auto Function, typename... Options>
  TypedValue* method(BoundName name, Options... options) {
    return declare<Function, true>(name.text, options...);
  }

  // The class's "C1" and "D1": void(Record*).
  template <auto Function>
  TypedValue* constructor() {
    return types_.declareConstructor(owner_, callback<Function>());
  }
  template <auto Function>
  TypedValue* destructor() {
    return types_.declareDestructor(owner_, callback<Function>());
  }

  // A property callback: called with the record after the member changed.
  template <auto Function>
  static void* onSet() {
    return callback<Function>();
  }
  template <auto Function>
  static void* onGet() {
    return callback<Function>();
  }

  TypeCode self() const { return types_.pointerTypeOf(owner_); }
  TypeDescriptor* owner() const { return owner_; }
  Declarations& types() const { return types_; }
  // The natives this binder declared.
  size_t count() const { return count_; }

private:
  template <auto Function>
  static void* callback() {
    using Shape = binding::FunctionShape<decltype(Function)>;
    static_assert(Shape::function && !Shape::cVariadic, "a record callback is a plain function");
    static_assert(std::is_void_v<typename Shape::Result> && std::tuple_size_v<typename Shape::Arguments> == 1 &&
                      std::is_pointer_v<std::tuple_element_t<0, typename Shape::Arguments>>,
                  "a record callback (constructor, destructor, property) is void(Record*)");
    return GuardedNative<Function>::address();
  }

  template <auto Function, bool IsMethod, typename... Options>
  TypedValue* declare(const char* name, Options... options) {
    using Plan = binding::Plan<Function, IsMethod, Options...>;
    using Fault = binding::BindFault;
    constexpr Fault kFault = Plan::check();
    static_assert(kFault != Fault::notAFunction, "bind takes the address of a function");
    static_assert(kFault != Fault::moreMismatch, "a C variadic native, and only one, takes `more<T>`");
    static_assert(kFault != Fault::noCountFirst, "a C variadic native takes its int32_t argument count first");
    static_assert(kFault != Fault::moreUnknown, "`more<T>` takes a type the table knows");
    static_assert(kFault != Fault::unknownOption,
                  "an option is returns(...), params(...), more<T> or as<position, code>");
    static_assert(kFault != Fault::repeatedOption, "one `returns` and one `params` at most");
    static_assert(kFault != Fault::badRetype,
                  "`as` retypes a position once, and only a number that carries the value type (or a pointer to one)");
    static_assert(kFault != Fault::returnsMismatch,
                  "`returns` is for a result type the table does not know, and such a result needs it");
    static_assert(kFault != Fault::paramsCount,
                  "`params` gives one code for each parameter the table does not know");
    if constexpr (kFault == Fault::none) {
      return declareChecked<Function, IsMethod>(name, options...);
    } else {
      return nullptr;
    }
  }

  template <auto Function, bool IsMethod, typename... Options>
  TypedValue* declareChecked(const char* name, Options... options) {
    using Plan = binding::Plan<Function, IsMethod, Options...>;
    using Arguments = typename Plan::Shape::Arguments;
    using Result = typename Plan::Shape::Result;
    constexpr size_t kSkip = Plan::skip();
    constexpr size_t kFixed = Plan::kFixed;
    constexpr size_t kParams = Plan::kParams;
    constexpr bool kMore = Plan::kMore;
    const Returns result = pick<Returns>(Returns{kTypeNone}, options...);
    const Params<kParams> given = pick<Params<kParams>>(Params<kParams>{}, options...);
    NativeSignature signature;
    signature.result = codeAt<Result, kResult, false, Options...>(result.code);
    std::array<TypeCode, kFixed + (kMore ? 1 : 0)> codes{};
    size_t nextGiven = 0;
    fill<Arguments, kSkip, IsMethod, Options...>(codes, given.codes, nextGiven, std::make_index_sequence<kFixed>());
    if constexpr (kMore) codes[kFixed] = moreCode<Options...>();

    signature.params = codes;
    signature.variadic = kMore;
    ++count_;
    GuardedNative<Function>::name(name);
    void* address = GuardedNative<Function>::address();
    return IsMethod ? types_.declareMethodOf(owner_, address, name, signature)
                    : types_.declareNativeOf(address, name, signature);
  }

  template <typename T, int Position, bool IsMethod, typename... Options>
  TypeCode codeAt(TypeCode given) {
    constexpr binding::Source source = binding::sourceOf<T, Position, IsMethod, Options...>();
    if constexpr (source == binding::Source::retyped) {
      return binding::retyped<T, binding::retypedCode<Position, Options...>()>(types_);
    } else if constexpr (source == binding::Source::table) {
      return AbiCode<T>::code(types_);
    } else if constexpr (source == binding::Source::receiver) {
      return self();
    } else {
      return given;
    }
  }

  template <typename Arguments, size_t Skip, bool IsMethod, typename... Options, size_t N, size_t G, size_t... I>
  void fill(std::array<TypeCode, N>& codes, const std::array<TypeCode, G>& given, size_t& nextGiven,
            std::index_sequence<I...>) {
    ((codes[I] = codeAt<std::tuple_element_t<I + Skip, Arguments>, int(I), IsMethod, Options...>(
          binding::sourceOf<std::tuple_element_t<I + Skip, Arguments>, int(I), IsMethod, Options...>() ==
                  binding::Source::given
              ? given[nextGiven++]
              : kTypeNone)),
     ...);
  }

  template <typename... Options>
  TypeCode moreCode() {
    TypeCode code = kTypeNone;
    ((code = binding::IsMore<Options>::value ? elementCode<Options>() : code), ...);
    return code;
  }
  template <typename Option>
  TypeCode elementCode() {
    if constexpr (binding::IsMore<Option>::value) {
      using Element = typename binding::IsMore<Option>::Element;
      return AbiCode<Element>::code(types_);
    } else {
      return kTypeNone;
    }
  }

  template <typename Wanted, typename... Options>
  static Wanted pick(Wanted fallback, Options... options) {
    Wanted found = fallback;
    ((assignIf<Wanted>(found, options)), ...);
    return found;
  }
  template <typename Wanted, typename Option>
  static void assignIf(Wanted& found, const Option& option) {
    if constexpr (std::is_same_v<Wanted, Option>) found = option;
  }

  Declarations& types_;
  TypeDescriptor* owner_;
  size_t count_ = 0;
};

}  // namespace quarix
