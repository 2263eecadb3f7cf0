#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Allocates as std::allocator does, but leaves an element made without arguments as it is (plain
// numbers are not zeroed), so that a per-record buffer written whole right after it grows is not
// filled twice: its fresh pages are first touched by the writes that count.
template <class T>
struct TtvxNoInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TtvxNoInitAllocator<U>;
    };
    TtvxNoInitAllocator() noexcept = default;
    template <class U>
    TtvxNoInitAllocator(const TtvxNoInitAllocator<U> &) noexcept
    {
    }
    template <class U>
    void construct(U *AWhere) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(AWhere)) U;
    }
    template <class U, class... TArgs>
    void construct(U *AWhere, TArgs &&...AArgs)
    {
        ::new (static_cast<void *>(AWhere)) U(std::forward<TArgs>(AArgs)...);
    }
};

// One entry per record, written whole after every resize (a resize leaves new entries undefined).
template <class T>
using TtvxRecordBuffer = std::vector<T, TtvxNoInitAllocator<T>>;
