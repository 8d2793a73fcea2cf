// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One block cipher under one key, as the block string routines see it: a block size and
// whole-block transforms in both directions. The chaining and framing live above it, so the
// same routines serve our own mask transform and the standard ciphers from Nettle.
class BlockCipher
{
public:
    // The largest block of any cipher here (Rijndael); buffers for one block use it.
    static constexpr std::size_t MaxBlockSize = 16;

    virtual ~BlockCipher() = default;

    virtual std::size_t blockSize() const = 0;

    // Each transforms length bytes, a whole number of blocks, block by block (codebook).
    // dst may be src (in place); other overlaps are not allowed.
    virtual void encryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const = 0;
    virtual void decryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const = 0;
};

// The standard ciphers, from Nettle. Keys are read, not kept by reference.
// DES with an 8-byte key; parity bits are ignored and weak keys (all zero, for one) work.
std::unique_ptr<BlockCipher> makeDesCipher(const std::uint8_t* key);
// Two-key triple DES with a 16-byte key K1 K2: encrypt K1, decrypt K2, encrypt K1.
std::unique_ptr<BlockCipher> makeTripleDesCipher(const std::uint8_t* key);
// Rijndael with 16-byte blocks (AES); keyLength is 16, 24 or 32.
std::unique_ptr<BlockCipher> makeRijndaelCipher(const std::uint8_t* key, std::size_t keyLength);
