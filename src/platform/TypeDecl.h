#pragma once
// The light half of type registration: what a class header needs to declare itself (CASEWORK_TYPE).
// The registration itself (describe, CASEWORK_REGISTER) lives in TypeBuilder.h, included by .cpp files.

namespace casework {
class TypeInfo;
template <class T>
class TypeBuilder;
namespace detail {
template <class T>
void fillType(TypeInfo& info);
} // namespace detail
} // namespace casework

/// Declares a registered class; put it first in the class body. `BaseClass` is the registered base class
/// (`void` for a root). Leaves the class body in `private:` access.
#define CASEWORK_TYPE(Class, BaseClass)                                                                     \
public:                                                                                                      \
    using Base = BaseClass;                                                                                  \
    static const ::casework::TypeInfo& staticType();                                                         \
    template <class>                                                                                         \
    friend void ::casework::detail::fillType(::casework::TypeInfo&);                                        \
                                                                                                             \
private:
