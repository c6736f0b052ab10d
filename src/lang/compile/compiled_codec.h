// compiled_codec.h — the byte scrambler of .cmp files and the fixed transform of .crt files.
//
// .cmp: every byte before the 3-byte trailer is XORed with a keystream drawn from the file's
// random 16-bit key and the byte's position; the trailer is the key (low byte first) and 2.
// .crt: each byte b at position p becomes swap_nibbles(S[(b + p) mod 256]) for a fixed
// permutation S; no trailer. Both are their own documented inverses below.
#pragma once

#include <cstdint>
#include <string>

namespace telun::lang {

inline constexpr unsigned char kCmpTrailerMark = 2;

void scramble_cmp(std::string& body, std::uint16_t key);    // in place; XOR, so also unscrambles
void transform_crt(std::string& data);                      // in place
void untransform_crt(std::string& data);                    // in place

}  // namespace telun::lang
