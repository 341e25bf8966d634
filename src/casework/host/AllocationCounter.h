#pragma once
// Counting heap allocations, for the tests and benchmarks that show a loop allocates nothing.
//
// Put CASEWORK_COUNT_ALLOCATIONS() once at namespace scope in one source file of an executable (a test or
// benchmark binary): it replaces the global operator new and delete there. Then
//     const auto before = casework::allocationCount();
//     ... the loop ...
//     EXPECT_EQ(casework::allocationCount() - before, 0u);
// The count is process-wide, so measure on the main thread with nothing else running.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace casework {

inline std::atomic<unsigned long long>& allocationCounter() {
    static std::atomic<unsigned long long> count{0};
    return count;
}

namespace detail {
// Out of line so that the compiler does not pair a visible malloc with a visible free across the replaced
// operators and warn about a mismatch that is not there.
[[gnu::noinline]] inline void* countedAllocate(std::size_t size) {
    allocationCounter().fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] inline void countedRelease(void* p) noexcept {
    std::free(p);
}
} // namespace detail

/// Heap allocations made through operator new since the program started.
inline unsigned long long allocationCount() {
    return allocationCounter().load(std::memory_order_relaxed);
}

} // namespace casework

#define CASEWORK_COUNT_ALLOCATIONS()                                                                         \
    void* operator new(std::size_t size) {                                                                   \
        if (void* p = ::casework::detail::countedAllocate(size)) return p;                                   \
        throw std::bad_alloc();                                                                              \
    }                                                                                                        \
    void* operator new[](std::size_t size) {                                                                 \
        return ::operator new(size);                                                                         \
    }                                                                                                        \
    /* the nothrow forms too (std::stable_sort's buffer), freed by the replaced delete */                    \
    void* operator new(std::size_t size, const std::nothrow_t&) noexcept {                                   \
        return ::casework::detail::countedAllocate(size);                                                    \
    }                                                                                                        \
    void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {                                 \
        return ::casework::detail::countedAllocate(size);                                                    \
    }                                                                                                        \
    void operator delete(void* p) noexcept {                                                                 \
        ::casework::detail::countedRelease(p);                                                               \
    }                                                                                                        \
    void operator delete[](void* p) noexcept {                                                               \
        ::casework::detail::countedRelease(p);                                                               \
    }                                                                                                        \
    void operator delete(void* p, std::size_t) noexcept {                                                    \
        ::casework::detail::countedRelease(p);                                                               \
    }                                                                                                        \
    void operator delete[](void* p, std::size_t) noexcept {                                                  \
        ::casework::detail::countedRelease(p);                                                               \
    }
