/*
 * Reads and writes arithmetic values as little-endian bytes through TStream's all-or-raise
 * ReadBuffer and WriteBuffer. A floating-point value travels as the bits of an unsigned integer of
 * the same size, copied with memcpy, so the byte swap works on integers. One-byte types are copied
 * as they are.
 */
#pragma once

#include "platform/rtl/Stream.h"

#include <QtEndian>
#include <cstring>
#include <type_traits>

// Little-endian values on a stream, the byte order of every file the program
// reads and writes. Reading past the end raises EReadError.
template <class T>
T ReadLE(TStream &stream)
{
    static_assert(std::is_arithmetic_v<T>);
    unsigned char bytes[sizeof(T)];
    stream.ReadBuffer(bytes, sizeof(T));
    if constexpr (std::is_floating_point_v<T>) {
        using Bits = std::conditional_t<sizeof(T) == 4, quint32, quint64>;
        // Only 4- and 8-byte floating types compile; a long double of another size stops the build
        // here.
        static_assert(sizeof(Bits) == sizeof(T));
        const Bits bits = qFromLittleEndian<Bits>(bytes);
        T value;
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    } else if constexpr (sizeof(T) == 1) {
        T value;
        std::memcpy(&value, bytes, 1);
        return value;
    } else {
        return qFromLittleEndian<T>(bytes);
    }
}

template <class T>
void WriteLE(TStream &stream, T value)
{
    static_assert(std::is_arithmetic_v<T>);
    unsigned char bytes[sizeof(T)];
    if constexpr (std::is_floating_point_v<T>) {
        using Bits = std::conditional_t<sizeof(T) == 4, quint32, quint64>;
        Bits bits;
        std::memcpy(&bits, &value, sizeof(T));
        qToLittleEndian<Bits>(bits, bytes);
    } else if constexpr (sizeof(T) == 1) {
        std::memcpy(bytes, &value, 1);
    } else {
        qToLittleEndian<T>(value, bytes);
    }
    // WriteBuffer raises EStreamError when the stream takes fewer bytes.
    stream.WriteBuffer(bytes, sizeof(T));
}
