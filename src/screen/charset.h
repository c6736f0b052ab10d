// charset.h — the internal character set: code page tables, conversion and letter classes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace telun::screen {

// Code page numbers.
inline constexpr int kCodePageInternal = 0;
inline constexpr int kCodePageKamenicky = 1;
inline constexpr int kCodePage852 = 2;
inline constexpr int kCodePageIso2 = 3;
inline constexpr int kCodePageAscii = 4;
inline constexpr int kCodePage1250 = 5;
inline constexpr int kCodePageInternalSource = 6;  // source: the internal page; target: page 1
inline constexpr int kCodePageUtf8Folded = 7;
inline constexpr int kCodePageKeyboard = 8;

// Special arguments of set_code_page: conversion off, Polish and French keyboards.
inline constexpr int kVariantConversionOff = 20;
inline constexpr int kVariantPolish = 21;
inline constexpr int kVariantFrench = 22;

// Letter-class operations, passed as the target of convert_char.
inline constexpr int kOpFirstAccent = 317;
inline constexpr int kOpSecondAccent = 318;
inline constexpr int kOpRemoveAccent = 319;
inline constexpr int kOpSwapCase = 320;
inline constexpr int kOpLower = 321;
inline constexpr int kOpUpper = 322;

// Character classes (low bits) and case bits.
inline constexpr std::uint8_t kClassLine = 4;
inline constexpr std::uint8_t kClassAccented = 21;
inline constexpr std::uint8_t kClassBase = 22;
inline constexpr std::uint8_t kClassUpper = 64;
inline constexpr std::uint8_t kClassLower = 32;

inline constexpr int kDescriptorGroups = 52;
// The 208-byte descriptor of a code page (0..7; 6 shares 0's): groups of base and three variants.
const std::uint8_t* code_page_descriptor(int code_page);

// Rebuilds every table for internal code page n (0..7) or a keyboard variant (20, 21, 22).
// Other numbers are ignored. Starts as code page 0.
void set_code_page(int n);
// The internal code page number (1 while conversion is off) and the last set_code_page argument.
int internal_code_page();
int code_page_setting();

unsigned char convert_char(unsigned char c, int from, int to);
// Variant 1..3 of a letter (its base letter's row in the code page descriptor); 0 when the
// letter has no such variant.
unsigned char accent_variant(unsigned char c, int form);
// Converts in place, stepping over attribute escapes (0x01 a b) and wide escapes (0x02 0xFD lo hi).
void convert_text(unsigned char* text, std::size_t length, int from, int to);

struct TextLength {
  std::size_t bytes = 0;            // before the terminating zero
  std::size_t no_cell = 0;          // three per wide escape, one per code 0x13..0x18
  std::size_t attribute_bytes = 0;  // three per attribute escape
  std::size_t cells() const { return bytes - no_cell - attribute_bytes; }
};
TextLength text_length(const unsigned char* text);

// Table look-ups for the current internal code page.
std::uint8_t char_class(unsigned char c);
unsigned char base_letter(unsigned char c);        // c itself when it is no variant
unsigned char case_partner(unsigned char c);       // c itself without one
unsigned char variant_of(unsigned char base, int variant);  // variant 1..3 of a base, 0 if none
// Entry c of conversion row k (0 where the row holds nothing).
unsigned char conversion_row(int code_page, unsigned char c);

}  // namespace telun::screen
