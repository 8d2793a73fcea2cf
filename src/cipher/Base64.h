// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Base64 as the list file holds it: the standard alphabet with "=" padding, one unbroken line.
// Reading is strict: the text must be whole groups of four alphabet characters, with "=" only
// as the padding of the last group; anything else (line breaks, blanks, "-", a short group)
// fails with CipherError "Invalid Base64 Character" and gives nothing.

// Characters needed for length bytes.
constexpr std::size_t base64EncodedLength(std::size_t length)
{
    return (length + 2) / 3 * 4;
}

// Writes base64EncodedLength(length) characters to out.
void base64EncodeTo(const std::uint8_t* bytes, std::size_t length, char* out);

std::string base64Encode(std::string_view bytes);

// Bytes that text decodes to; fails for a length that is not a multiple of four. The
// characters themselves are checked by base64DecodeTo.
std::size_t base64DecodedLength(std::string_view text);

// Writes base64DecodedLength(text) bytes to out. On failure out holds rubbish.
void base64DecodeTo(std::string_view text, std::uint8_t* out);

// Decodes text to bytes.
std::string base64Decode(std::string_view text);
