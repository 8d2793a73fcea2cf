// SPDX-License-Identifier: GPL-3.0-or-later
#include "CipherPrimitives.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Builds a word with bytes[0] as the lowest byte: bytes 01 02 03 04 give 0x04030201.
std::uint32_t readLittleEndian(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

// Uses the opposite order, with bytes[0] as the highest byte, so 01 02 03 04 give 0x01020304. Only
// the MaskCipher64 schedule reads this way.
std::uint32_t readBigEndian(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8
        | std::uint32_t(bytes[3]);
}

// Inverse of readLittleEndian: 0x04030201 is stored as 01 02 03 04.
void writeLittleEndian(std::uint8_t* bytes, std::uint32_t word)
{
    bytes[0] = std::uint8_t(word);
    bytes[1] = std::uint8_t(word >> 8);
    bytes[2] = std::uint8_t(word >> 16);
    bytes[3] = std::uint8_t(word >> 24);
}

// The running state of the key digest while the text is fed.
class KeyDigest
{
public:
    // The digest starts as a copy of PiFractionBytes. The key words start as a fixed pattern, and
    // only feed and finish change them.
    KeyDigest()
        : m_digest(PiFractionBytes)
    {
        m_keyWords.fill(0x55555555u);
    }

    // Each byte goes to two places. It is xored into the digest at a position that cycles through
    // 0..255, so text longer than 256 bytes folds back from the start. It is also xored into an
    // 8-byte window of the key words.
    void feed(std::uint8_t x)
    {
        m_digest[m_digestIndex] ^= x;
        if (++m_digestIndex == 256)
            m_digestIndex = 0;
        // Key byte KeyIndex in storage order: the words are stored little-endian.
        m_keyWords[m_keyIndex / 4] ^= std::uint32_t(x) << (8 * (m_keyIndex % 4));
        // Byte k (0..7) lands in word k/4, so text reaches only words 0 and 1. Words 2 and 3
        // change only through this mix, which runs after every eighth byte.
        if (++m_keyIndex == 8) {
            // The words enter the mixer reversed and are stored back in mixer order, so the word
            // that entered as a (word 3) becomes word 0.
            std::uint32_t a = m_keyWords[3], b = m_keyWords[2], c = m_keyWords[1], d = m_keyWords[0];
            for (int i = 0; i < 4; ++i)
                mixWords4(a, b, c, d);
            m_keyWords = { a, b, c, d };
            m_keyIndex = 0;
        }
    }

    // Pads with 1, 0, 0, ... up to the next mix (always at least one byte), then encrypts the
    // digest bytes under the mixed key words.
    const std::array<std::uint8_t, 256>& finish()
    {
        static constexpr std::uint8_t Padding[8] = { 1, 0, 0, 0, 0, 0, 0, 0 };
        // m_keyIndex is 0..7 here, so count is 1..8. An empty text, or one whose length is a
        // multiple of 8, gets all eight padding bytes. The last feed always mixes and resets
        // m_keyIndex to 0.
        const int count = 8 - m_keyIndex;
        for (int i = 0; i < count; ++i)
            feed(Padding[i]);

        std::uint8_t key[DigestCipher::KeySize];
        for (int i = 0; i < 4; ++i)
            writeLittleEndian(key + 4 * i, m_keyWords[i]);
        const DigestCipher cipher(key, 8);
        // Each block of the digest is encrypted on its own, with no chaining between blocks.
        for (std::size_t offset = 0; offset < m_digest.size(); offset += DigestCipher::BlockSize)
            cipher.encryptBlock(m_digest.data() + offset);
        // Returns a reference into this object; digestText copies from it before the object goes
        // away.
        return m_digest;
    }

private:
    int m_digestIndex = 0;
    std::array<std::uint8_t, 256> m_digest;
    int m_keyIndex = 0;
    std::array<std::uint32_t, 4> m_keyWords;
};

} // namespace

// All sums wrap modulo 2^32. Both the key digest and every DigestCipher round use this mixer.
void mixWords4(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d)
{
    a += d;
    d += a;
    a ^= a >> 7;
    b += a;
    a += b;
    b ^= b << 13;
    c += b;
    b += c;
    c ^= c >> 17;
    d += c;
    c += d;
    d ^= d << 9;
    a += d;
    d += a;
    a ^= a >> 3;
    b += a;
    a += b;
    b ^= b << 7;
    c += b;
    b += c;
    c ^= d >> 15; // D, not C: the stored keys depend on it
    d += c;
    c += d;
    d ^= d << 11;
}

// Used only by the DigestCipher subkey schedule; sums wrap modulo 2^32.
void mixWords8(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d, std::uint32_t& e,
    std::uint32_t& f, std::uint32_t& g, std::uint32_t& h)
{
    a ^= b << 11;
    d += a;
    b += c;
    b ^= c >> 2;
    e += b;
    c += d;
    c ^= d << 8;
    f += c;
    d += e;
    d ^= e >> 16;
    g += d;
    e += f;
    e ^= f << 10;
    h += e;
    f += g;
    f ^= g >> 4;
    a += f;
    g += h;
    g ^= h << 8;
    b += g;
    h += a;
    h ^= a >> 9;
    c += h;
    a += b;
}

// Returns the first min(size, 256) digest bytes. Embedded zero bytes are fed too, and equal texts
// always give equal bytes.
std::string digestText(std::string_view text, std::size_t size)
{
    KeyDigest digest;
    for (const char x : text)
        digest.feed(static_cast<std::uint8_t>(x));
    const auto& result = digest.finish();
    return std::string(reinterpret_cast<const char*>(result.data()), std::min<std::size_t>(size, result.size()));
}

// Rounds are clamped to 4..16, one subkey per round. For example, 20 becomes 16.
DigestCipher::DigestCipher(const std::uint8_t* key, int rounds)
    : m_rounds(std::clamp(rounds, 4, 16))
{
    static constexpr std::uint32_t Salts[4] = { 0x55555555u, 0xAAAAAAAAu, 0x33333333u, 0xCCCCCCCCu };
    const std::uint32_t k0 = readLittleEndian(key), k1 = readLittleEndian(key + 4), k2 = readLittleEndian(key + 8),
                        k3 = readLittleEndian(key + 12);
    // Salt i pairs each key word with the salt and mixes the set eight times. The eight results
    // become subkeys 4i to 4i+3.
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t s = Salts[i];
        std::uint32_t a = k0, b = s, c = k1, d = s, e = k2, f = s, g = k3, h = s;
        for (int j = 0; j < 8; ++j)
            mixWords8(a, b, c, d, e, f, g, h);
        m_subkeys[4 * i] = { a, b };
        m_subkeys[4 * i + 1] = { c, d };
        m_subkeys[4 * i + 2] = { e, f };
        m_subkeys[4 * i + 3] = { g, h };
    }
}

void DigestCipher::encryptBlock(std::uint8_t* block) const
{
    // Bytes 0..7 are read as the right half and bytes 8..15 as the left, each as two little-endian
    // words.
    std::uint32_t r0 = readLittleEndian(block), r1 = readLittleEndian(block + 4);
    std::uint32_t l0 = readLittleEndian(block + 8), l1 = readLittleEndian(block + 12);
    // This is a Feistel step. The mixed right half and subkey are xored into the left half, then
    // the halves swap.
    for (int round = 0; round < m_rounds; ++round) {
        const Subkey& key = m_subkeys[round];
        std::uint32_t a = r0, b = key.first, c = r1, d = key.second;
        mixWords4(a, b, c, d);
        std::swap(a, c);
        std::swap(b, d);
        mixWords4(a, b, c, d);
        const std::uint32_t t0 = l0 ^ a ^ b, t1 = l1 ^ c ^ d;
        l0 = r0;
        l1 = r1;
        r0 = t0;
        r1 = t1;
    }
    writeLittleEndian(block, l0);
    writeLittleEndian(block + 4, l1);
    writeLittleEndian(block + 8, r0);
    writeLittleEndian(block + 12, r1);
}

// Word i is table word i xored with key word i mod 4. This uses the first 72 table bytes and 16
// key bytes.
MaskCipher64::MaskCipher64(const std::uint8_t* key)
{
    std::uint32_t p[18];
    for (int i = 0; i < 18; ++i)
        p[i] = readBigEndian(PiFractionBytes.data() + 4 * i) ^ readBigEndian(key + 4 * (i % 4));

    const auto even = [&p] {
        std::uint32_t x = 0;
        for (int i = 0; i < 18; i += 2)
            x ^= p[i];
        return x;
    };
    const auto odd = [&p] {
        std::uint32_t x = 0;
        for (int i = 1; i < 18; i += 2)
            x ^= p[i];
        return x;
    };

    // The nine block operations of the schedule, each reduced to its xor of masks.
    std::uint32_t l = 0, r = 0;
    // Each pass overwrites words 2j and 2j+1, which changes the parities that the next pass reads,
    // so the passes depend on their order.
    for (int j = 0; j < 9; ++j) {
        const std::uint32_t e = even(), o = odd();
        l ^= e;
        r ^= o;
        p[2 * j] = l;
        p[2 * j + 1] = r;
    }
    // The final even and odd parities become mask bytes 0..3 and 4..7.
    m_fe = even();
    m_fo = odd();
    writeLittleEndian(m_mask.data(), m_fe);
    writeLittleEndian(m_mask.data() + 4, m_fo);
}

void MaskCipher64::transformBlock(std::uint8_t* block) const
{
    encryptBlocks(block, block, 8);
}

void MaskCipher64::encryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const
{
    // One 64-bit xor per block; memcpy keeps the loads unaligned-safe and lets the compiler
    // vectorise the loop.
    std::uint64_t mask;
    std::memcpy(&mask, m_mask.data(), 8);
    // Only whole 8-byte blocks are written; any trailing bytes of dst stay untouched.
    for (std::size_t offset = 0; offset + 8 <= length; offset += 8) {
        std::uint64_t x;
        std::memcpy(&x, src + offset, 8);
        x ^= mask;
        std::memcpy(dst + offset, &x, 8);
    }
}

// Xoring with a fixed mask is its own inverse.
void MaskCipher64::decryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const
{
    encryptBlocks(dst, src, length);
}
