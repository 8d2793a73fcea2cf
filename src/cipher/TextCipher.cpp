// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextCipher.h"

#include "BlockString.h"
#include "CipherPrimitives.h"

#include <cstring>

namespace {

// An output buffer that grows result to the size asked for.
OutputBuffer stringBuffer(std::string& result)
{
    // The lambda keeps a reference, so result must outlive the buffer. Each call resizes result
    // and returns its data.
    return [&result](std::size_t size) {
        result.resize(size);
        return result.data();
    };
}

// Copies the first field.size() bytes of a digest into a key field.
template <std::size_t N> void fill(std::array<std::uint8_t, N>& field, std::string_view text)
{
    // N is at most 32, well within the digest's 256 bytes.
    const std::string digest = digestText(text, N);
    std::memcpy(field.data(), digest.data(), N);
}

// Gives 0..15 for a digit of either case, and -1 for any other character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The running key of mode 0, advanced by each cipher byte in both directions.
std::uint32_t nextKey(std::uint32_t key, std::uint8_t cipherByte)
{
    // The arithmetic wraps modulo 2^32. With key 1 and cipher byte 0x41: (65+1)*713+227 = 47285.
    return (cipherByte + key) * 713u + 227u;
}

} // namespace

TextCipher::TextCipher(const Clock& clock)
    : m_clock(&clock)
{ }

std::string TextCipher::encryptString(
    std::string_view text, std::uint8_t mode, std::uint8_t chaining, std::uint8_t keySize)
{
    std::string result;
    // Trims result to the returned length. Block decryption first sizes the buffer to the decoded
    // Base64 length.
    result.resize(encryptString(text, mode, chaining, keySize, stringBuffer(result)));
    return result;
}

std::string TextCipher::decryptString(
    std::string_view text, std::uint8_t mode, std::uint8_t chaining, std::uint8_t keySize)
{
    std::string result;
    result.resize(decryptString(text, mode, chaining, keySize, stringBuffer(result)));
    return result;
}

std::size_t TextCipher::encryptString(
    std::string_view text, std::uint8_t mode, std::uint8_t chaining, std::uint8_t keySize, const OutputBuffer& output)
{
    return run(true, text, mode, chaining, keySize, output);
}

std::size_t TextCipher::decryptString(
    std::string_view text, std::uint8_t mode, std::uint8_t chaining, std::uint8_t keySize, const OutputBuffer& output)
{
    return run(false, text, mode, chaining, keySize, output);
}

std::size_t TextCipher::run(bool encrypt, std::string_view text, std::uint8_t mode, std::uint8_t chaining,
    std::uint8_t keySize, const OutputBuffer& output)
{
    // This runs on every call, so the key text is decrypted anew each time.
    prepareKey(keySize);
    // Returns 0 before output is ever called.
    if (chaining > CBC || mode > Rijndael)
        return 0;
    if (mode == KorBlockCipher) {
        if (chaining == CBC)
            throw CipherError(CipherMessage::InvalidMode);
        const std::string result = encrypt ? hexEncrypt(text) : hexDecrypt(text);
        // Output is requested only for a non-empty result, so an empty text never calls it.
        if (!result.empty())
            std::memcpy(output(result.size()), result.data(), result.size());
        return result.size();
    }
    const auto cipher = makeCipher(mode, keySize);
    const bool chained = chaining == CBC;
    if (!encrypt)
        return decryptBlockString(text, *cipher, chained, output);
    if (!chained)
        return encryptBlockString(text, *cipher, nullptr, output);
    // Only chained encryption reads the clock; decryption finds the initial block inside the
    // cipher text.
    const auto initial = initialBlock(mode, *m_clock);
    return encryptBlockString(text, *cipher, initial.data(), output);
}

std::unique_ptr<BlockCipher> TextCipher::makeCipher(std::uint8_t mode, std::uint8_t keySize) const
{
    // Modes 1 to 3 ignore keySize and read m_key128 or m_key64. Those fields hold zero, or an
    // earlier call's value, unless keySize filled them.
    switch (mode) {
    case Blowfish:
        return std::make_unique<MaskCipher64>(m_key128.data());
    case DES:
        return makeDesCipher(m_key64.data());
    case TripleDES:
        return makeTripleDesCipher(m_key128.data());
    default:
        switch (keySize) {
        case Key128:
            return makeRijndaelCipher(m_key128.data(), m_key128.size());
        case Key192:
            return makeRijndaelCipher(m_key192.data(), m_key192.size());
        case Key256:
            return makeRijndaelCipher(m_key256.data(), m_key256.size());
        default:
            throw CipherError(CipherMessage::InvalidKey);
        }
    }
}

std::array<std::uint8_t, BlockCipher::MaxBlockSize> TextCipher::initialBlock(std::uint8_t mode, const Clock& clock)
{
    // Only the readings vary; the rest of the block stays zero.
    std::array<std::uint8_t, BlockCipher::MaxBlockSize> block {};
    switch (mode) {
    case Blowfish:
        // Two full 32-bit readings, little-endian, fill bytes 0..7, which is the whole 8-byte
        // block of the mask cipher.
        for (int i = 0; i < 2; ++i) {
            const std::uint32_t reading = clock.tickCount();
            for (int j = 0; j < 4; ++j)
                block[4 * i + j] = std::uint8_t(reading >> (8 * j));
        }
        break;
    case DES:
    case TripleDES:
        // Only the low byte of each reading is kept. Bytes 4..7 of the 8-byte block stay zero.
        for (int i = 0; i < 4; ++i)
            block[i] = std::uint8_t(clock.tickCount());
        break;
    default:
        // Two low bytes, then 14 zero bytes.
        for (int i = 0; i < 2; ++i)
            block[i] = std::uint8_t(clock.tickCount());
        break;
    }
    return block;
}

std::string TextCipher::hexEncrypt(std::string_view text)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string result(2 * text.size(), '\0');
    // The key restarts at 1, so equal texts always give equal output. (1 >> 8) & 255 is 0, so the
    // first byte passes unchanged: 'A' gives "41".
    std::uint32_t key = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = std::uint8_t(static_cast<std::uint8_t>(text[i]) ^ ((key >> 8) & 255));
        result[2 * i] = Digits[c >> 4];
        result[2 * i + 1] = Digits[c & 15];
        // The key advances by the cipher byte, which decryption also sees, so both directions stay
        // in step.
        key = nextKey(key, c);
    }
    return result;
}

std::string TextCipher::hexDecrypt(std::string_view text)
{
    // Reads text.size()/2 pairs, so an odd final character is never read.
    std::string result(text.size() / 2, '\0');
    std::uint32_t key = 1;
    for (std::size_t i = 0; i < result.size(); ++i) {
        const int high = hexValue(text[2 * i]), low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            throw CipherError(CipherMessage::InvalidConversion);
        const auto c = std::uint8_t(high << 4 | low);
        result[i] = static_cast<char>(c ^ ((key >> 8) & 255));
        key = nextKey(key, c);
    }
    return result;
}

void TextCipher::prepareKey(std::uint8_t keySize)
{
    const std::string keyText = getKeyText();
    switch (keySize) {
    case Key64:
        fill(m_key64, keyText);
        break;
    case Key128:
        fill(m_key128, keyText);
        break;
    case Key192:
        fill(m_key192, keyText);
        break;
    case Key256:
        fill(m_key256, keyText);
        break;
    default:
        break;
    }
}

std::string TextCipher::getKeyText()
{
    // Uses m_key256 as scratch, which is why prepareKey fills its target field after this returns.
    fill(m_key256, KeyPassphrase);
    const auto cipher = makeRijndaelCipher(m_key256.data(), m_key256.size());
    return decryptBlockString(EncryptedKeyText, *cipher, true);
}

std::string TextCipher::makeEncryptedKeyText(std::string_view passphrase, std::string_view keyText, const Clock& clock)
{
    // Derives the same 32 bytes that fill(m_key256, passphrase) yields, so getKeyText can read the
    // result.
    const std::string key = digestText(passphrase, 32);
    const auto cipher = makeRijndaelCipher(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    // Mode 4 gives two clock bytes followed by zeros.
    const auto initial = initialBlock(Rijndael, clock);
    return encryptBlockString(keyText, *cipher, initial.data());
}

std::string TextCipher::decryptKeyText(std::string_view passphrase, std::string_view encryptedKeyText)
{
    const std::string key = digestText(passphrase, 32);
    const auto cipher = makeRijndaelCipher(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    return decryptBlockString(encryptedKeyText, *cipher, true);
}
