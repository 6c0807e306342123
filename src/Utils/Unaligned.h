// A value of a fixed file layout that may sit at any byte offset.
//
// A record laid out byte for byte (as a file holds it) puts its numbers at offsets their type's
// alignment does not allow. Reading such a member by value is fine, but a reference or a pointer
// to it promises the compiler an alignment that is not there: undefined behaviour, a trap on CPUs
// whose loads must be aligned, and code the optimiser may break at any time. Neither gcc nor clang
// warns for every such binding.
//
// Unaligned<T> holds the bytes of a T with an alignment of one, so a record made of them needs no
// packing and has no padding, and the type system keeps every access sound: the value is read
// and written through memcpy (one unaligned load or store), a `const T &` bound to the member binds
// to a temporary copy, and `T &` or `T *` to it do not compile. Take a local copy, work on it, and
// assign it back.
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

template <class T> class Unaligned {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values are held as bytes");

public:
    Unaligned() = default;

    operator T() const noexcept
    {
        T value;
        std::memcpy(&value, bytes_, sizeof value);
        return value;
    }
    T Get() const noexcept { return *this; }

    Unaligned &operator=(T value) noexcept
    {
        std::memcpy(bytes_, &value, sizeof value);
        return *this;
    }

    Unaligned &operator+=(T value) noexcept { return *this = Get() + value; }
    Unaligned &operator-=(T value) noexcept { return *this = Get() - value; }

    // Printed as its value by any stream that prints a T (test failures, logs).
    template <class Stream>
    friend auto operator<<(Stream &out, const Unaligned &v) -> decltype(out << std::declval<T>())
    {
        return out << v.Get();
    }

private:
    unsigned char bytes_[sizeof(T)];
};

// Calls `f` with a `T &` to a copy of the held value, stores the copy back and gives what `f`
// gives: for a function that fills a `T &` (or, through &value, a `T *`).
template <class T, class F> auto ThroughCopy(Unaligned<T> &held, F &&f)
{
    T value = held;
    if constexpr (std::is_void_v<std::invoke_result_t<F, T &>>) {
        std::forward<F>(f)(value);
        held = value;
    } else {
        auto result = std::forward<F>(f)(value);
        held = value;
        return result;
    }
}
