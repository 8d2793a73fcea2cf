// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlockCipher.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The block string routines of the text cipher: a byte string encrypted block by block with
// a final block that carries the leftover bytes and their count in its last byte, then written
// as Base64. With chaining, an encrypted initial block goes first and serves as the first
// chaining value. Cipher text that is too short for this framing, or whose final block
// counts more bytes than a block can carry, fails with "Invalid file format"; bytes after the
// last whole block are ignored.

// Room for a result, given by the caller so large texts are written once, straight into the
// caller's own storage: called at most once per routine with the size needed, it returns a
// buffer of at least that many bytes that stays valid until the routine returns.
using OutputBuffer = std::function<char*(std::size_t size)>;

// Stream encryption: ((N div B) + 1) blocks without chaining, ((N div B) + 2) with it.
// initialBlock (one block, encrypted to make the first block) is given exactly when chained.
std::string encryptStream(std::string_view text, const BlockCipher& cipher, const std::uint8_t* initialBlock);

// Stream decryption in place: the text ends up at the start of data; gives its length.
std::size_t decryptStream(std::uint8_t* data, std::size_t length, const BlockCipher& cipher, bool chained);

// The routines on Base64 text. They give the length of the result, written to output.
std::size_t encryptBlockString(
    std::string_view text, const BlockCipher& cipher, const std::uint8_t* initialBlock, const OutputBuffer& output);
std::size_t decryptBlockString(
    std::string_view text, const BlockCipher& cipher, bool chained, const OutputBuffer& output);

// The same, giving strings.
std::string encryptBlockString(std::string_view text, const BlockCipher& cipher, const std::uint8_t* initialBlock);
std::string decryptBlockString(std::string_view text, const BlockCipher& cipher, bool chained);
