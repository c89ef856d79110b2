// nletter's own UTF-8 codec, the same on every build so that a dictionary gives the same words
// everywhere. Decoding turns every well-formed sequence into its code point (a surrogate pair
// above U+FFFF) and each maximal ill-formed subsequence into one U+FFFD; nothing is dropped,
// a byte-order mark stays U+FEFF. Encoding turns an unpaired surrogate into U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>

namespace utf8 {

inline constexpr char16_t kReplacement = 0xFFFD;

// The number of UTF-16 units that decoding `count` bytes gives.
std::size_t decodedLength(const std::uint8_t* bytes, std::size_t count);
// The same, telling also whether the bytes are well-formed throughout.
std::size_t decodedLength(const std::uint8_t* bytes, std::size_t count, bool* wellFormed);
// Decodes into `out`, which has room for decodedLength units; returns the units written.
std::size_t decode(const std::uint8_t* bytes, std::size_t count, char16_t* out);

// The number of bytes that encoding `count` units gives.
std::size_t encodedLength(const char16_t* units, std::size_t count);
std::size_t encode(const char16_t* units, std::size_t count, std::uint8_t* out);

// Names, which the system keeps as bytes (POSIX file names, arguments, the program's path),
// must come back unchanged however they are spelled. decodeName is decode, except that each
// byte of an ill-formed subsequence becomes a lone surrogate of its own, U+DC80 to U+DCFF
// (well-formed UTF-8 never gives a surrogate, and an ill-formed byte is never below 0x80);
// encodeName is encode, except that such a lone surrogate becomes its byte again. Any byte
// string thus decodes and encodes back to itself. Decoding gives at most one unit per byte,
// encoding at most three bytes per unit.
inline constexpr char16_t kFirstByteSurrogate = 0xDC80;
inline constexpr char16_t kLastByteSurrogate = 0xDCFF;
std::size_t decodeName(const std::uint8_t* bytes, std::size_t count, char16_t* out);
std::size_t encodeName(const char16_t* units, std::size_t count, std::uint8_t* out);

// Whether the bytes are well-formed UTF-8 throughout, so that decoding and encoding them
// again gives them back unchanged.
bool isWellFormed(const std::uint8_t* bytes, std::size_t count);

// The bytes that decoding and encoding again gives: well-formed sequences unchanged, each
// maximal ill-formed subsequence as EF BF BD.
std::size_t repairedLength(const std::uint8_t* bytes, std::size_t count);
std::size_t repair(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out);

}  // namespace utf8
