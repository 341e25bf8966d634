#pragma once
// The light half of type registration: what a class header needs to declare itself (CASEWORK_TYPE).
// The registration itself (describe, CASEWORK_REGISTER) lives in TypeBuilder.h, included by .cpp files.

#include <string_view>
#include <utility>

namespace casework {
class TypeInfo;
/// True when `type` is `wanted` or derives from it: the type identity that component lookups compare
/// (one pointer per base class, no run-time type information).
bool isA(const TypeInfo& type, const TypeInfo& wanted);
template <class T>
class TypeBuilder;
template <class R>
class RecordBuilder;
namespace detail {
template <class T>
void fillType(TypeInfo& info);
} // namespace detail

/// Names of an enumeration's values, for files, the schema and the inspector (specialise with CASEWORK_ENUM).
template <class E>
struct EnumNames;
} // namespace casework

/// Declares the names of an enumeration's values, at global namespace scope after the enum's class:
///   using Kind = casework::MoveManager::Point::TypeMove;
///   CASEWORK_ENUM(Kind, {"Move", Kind::Move}, {"Simulate", Kind::Simulate}, ...)
#define CASEWORK_ENUM(E, ...)                                                                                \
    template <>                                                                                              \
    struct casework::EnumNames<E> {                                                                          \
        static constexpr std::pair<std::string_view, E> values[] = {__VA_ARGS__};                            \
    };

/// Declares a registered class; put it first in the class body. `BaseClass` is the registered base class
/// (`void` for a root). Leaves the class body in `private:` access.
#define CASEWORK_TYPE(Class, BaseClass)                                                                      \
public:                                                                                                      \
    using Base = BaseClass;                                                                                  \
    static const ::casework::TypeInfo& staticType();                                                         \
    template <class>                                                                                         \
    friend void ::casework::detail::fillType(::casework::TypeInfo&);                                         \
                                                                                                             \
private:
