#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Allocates as std::allocator does, but leaves an element made without
// arguments as its type leaves it by default (plain numbers unwritten). A
// buffer written whole right after it grows is then not filled twice, and its
// fresh pages are first touched by the writes that count (by the thread that
// writes them, not by the one that makes room).
template <class T>
struct TUnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TUnfilledAllocator<U>;
    };
    TUnfilledAllocator() = default;
    template <class U>
    TUnfilledAllocator(const TUnfilledAllocator<U> &) noexcept
    {
    }
    template <class U>
    void construct(U *AAt) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(AAt)) U;
    }
    template <class U, class... TArgs>
    void construct(U *AAt, TArgs &&...AArgs)
    {
        ::new (static_cast<void *>(AAt)) U(std::forward<TArgs>(AArgs)...);
    }
};

// A vector whose resize leaves the new elements unwritten.
template <class T>
using TUnfilledVector = std::vector<T, TUnfilledAllocator<T>>;
