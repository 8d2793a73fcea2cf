// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockString.h"

#include "Base64.h"
#include "CipherError.h"

#include <algorithm>
#include <cstring>

namespace {

// Encryption works through a small buffer that stays in the cache: a multiple of every
// block size (so blocks never straddle two pieces) and of three (so Base64 groups do not).
constexpr std::size_t ChunkSize = 3 * 1024;
static_assert(ChunkSize % 3 == 0 && ChunkSize % BlockCipher::MaxBlockSize == 0);

// Encrypts the framed stream and hands it to take in pieces of ChunkSize bytes, the last
// one shorter. Chained when initialBlock is given.
template <typename Sink>
void produceStream(std::string_view text, const BlockCipher& cipher, const std::uint8_t* initialBlock, Sink&& take)
{
    const std::size_t blockSize = cipher.blockSize();
    std::uint8_t chunk[ChunkSize];
    std::uint8_t chain[BlockCipher::MaxBlockSize];
    std::size_t fill = 0;

    // Encrypts length bytes (whole blocks) of the chunk in place.
    const auto encryptInPlace = [&](std::uint8_t* blocks, std::size_t length) {
        if (initialBlock == nullptr) {
            cipher.encryptBlocks(blocks, blocks, length);
            return;
        }
        for (std::size_t offset = 0; offset < length; offset += blockSize) {
            std::uint8_t* block = blocks + offset;
            for (std::size_t i = 0; i < blockSize; ++i)
                block[i] ^= chain[i];
            cipher.encryptBlocks(block, block, blockSize);
            std::memcpy(chain, block, blockSize);
        }
    };

    if (initialBlock != nullptr) {
        cipher.encryptBlocks(chunk, initialBlock, blockSize);
        std::memcpy(chain, chunk, blockSize);
        fill = blockSize;
    }
    const std::size_t whole = text.size() / blockSize * blockSize;
    for (std::size_t position = 0; position < whole;) {
        const std::size_t length = std::min(ChunkSize - fill, whole - position);
        std::memcpy(chunk + fill, text.data() + position, length);
        encryptInPlace(chunk + fill, length);
        fill += length;
        position += length;
        if (fill == ChunkSize) {
            take(chunk, fill);
            fill = 0;
        }
    }
    // The final block: the leftover bytes, zero fill, and their count in the last byte.
    const std::size_t rest = text.size() - whole;
    std::uint8_t* final = chunk + fill;
    std::memset(final, 0, blockSize);
    if (rest > 0)
        std::memcpy(final, text.data() + whole, rest);
    final[blockSize - 1] = static_cast<std::uint8_t>(rest);
    encryptInPlace(final, blockSize);
    take(chunk, fill + blockSize);
}

std::size_t streamLength(std::size_t textLength, std::size_t blockSize, bool chained)
{
    return (textLength / blockSize + (chained ? 2 : 1)) * blockSize;
}

[[noreturn]] void failFormat()
{
    throw CipherError(CipherMessage::InvalidFileFormat);
}

} // namespace

std::string encryptStream(std::string_view text, const BlockCipher& cipher, const std::uint8_t* initialBlock)
{
    std::string result;
    result.reserve(streamLength(text.size(), cipher.blockSize(), initialBlock != nullptr));
    produceStream(text, cipher, initialBlock, [&result](const std::uint8_t* piece, std::size_t length) {
        result.append(reinterpret_cast<const char*>(piece), length);
    });
    return result;
}

std::size_t decryptStream(std::uint8_t* data, std::size_t length, const BlockCipher& cipher, bool chained)
{
    const std::size_t b = cipher.blockSize();
    const std::size_t whole = length / b * b;
    std::size_t before; // plain bytes before the final block
    if (!chained) {
        if (whole == 0)
            failFormat();
        cipher.decryptBlocks(data, data, whole);
        before = whole - b;
    } else {
        if (whole < 2 * b)
            failFormat();
        // Each plain block is written one block earlier than its cipher block, so the chaining
        // value (the previous cipher block) is kept aside before it is overwritten.
        std::uint8_t chain[BlockCipher::MaxBlockSize];
        std::uint8_t current[BlockCipher::MaxBlockSize];
        std::memcpy(chain, data, b);
        for (std::size_t offset = b; offset < whole; offset += b) {
            std::memcpy(current, data + offset, b);
            std::uint8_t* plain = data + offset - b;
            cipher.decryptBlocks(plain, current, b);
            for (std::size_t i = 0; i < b; ++i)
                plain[i] ^= chain[i];
            std::memcpy(chain, current, b);
        }
        before = whole - 2 * b;
    }
    const std::size_t count = data[before + b - 1];
    if (count > b - 1)
        failFormat();
    return before + count;
}

std::size_t encryptBlockString(
    std::string_view text, const BlockCipher& cipher, const std::uint8_t* initialBlock, const OutputBuffer& output)
{
    const std::size_t length
        = base64EncodedLength(streamLength(text.size(), cipher.blockSize(), initialBlock != nullptr));
    char* out = output(length);
    produceStream(text, cipher, initialBlock, [&out](const std::uint8_t* piece, std::size_t pieceLength) {
        // Every piece but the last is a whole number of Base64 groups.
        base64EncodeTo(piece, pieceLength, out);
        out += base64EncodedLength(pieceLength);
    });
    return length;
}

std::size_t decryptBlockString(
    std::string_view text, const BlockCipher& cipher, bool chained, const OutputBuffer& output)
{
    const std::size_t length = base64DecodedLength(text);
    auto* data = reinterpret_cast<std::uint8_t*>(output(length));
    base64DecodeTo(text, data);
    return decryptStream(data, length, cipher, chained);
}

std::string encryptBlockString(std::string_view text, const BlockCipher& cipher, const std::uint8_t* initialBlock)
{
    std::string result;
    const std::size_t length = encryptBlockString(text, cipher, initialBlock, [&result](std::size_t size) {
        result.resize(size);
        return result.data();
    });
    result.resize(length);
    return result;
}

std::string decryptBlockString(std::string_view text, const BlockCipher& cipher, bool chained)
{
    std::string result;
    const std::size_t length = decryptBlockString(text, cipher, chained, [&result](std::size_t size) {
        result.resize(size);
        return result.data();
    });
    result.resize(length);
    return result;
}
