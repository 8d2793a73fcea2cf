// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlockCipher.h"
#include "BlockString.h"
#include "CipherError.h"
#include "Clock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The text cipher: turns a byte string into printable cipher text and back, in one of five
// modes (a character-wise scheme of its own and four block ciphers), two chainings and five
// key size codes. Callers never supply keys: every call derives them afresh from the two
// built-in values, so every copy of the program reads the list files of every other.
// An object holds only its four key fields; make one per call. Failures are
// CipherError with the message the user reads; nothing is caught inside.
class TextCipher
{
public:
    // Modes.
    static constexpr std::uint8_t KorBlockCipher = 0; // character-wise scheme, hexadecimal text
    static constexpr std::uint8_t Blowfish = 1; // the mask transform MaskCipher64, the list file's mode
    static constexpr std::uint8_t DES = 2;
    static constexpr std::uint8_t TripleDES = 3; // two-key, K1 K2 K1
    static constexpr std::uint8_t Rijndael = 4; // AES
    // Chainings.
    static constexpr std::uint8_t EBC = 0; // electronic codebook
    static constexpr std::uint8_t CBC = 1; // cipher-block chaining
    // Key size codes.
    static constexpr std::uint8_t Key32 = 0; // fills no key field
    static constexpr std::uint8_t Key64 = 1;
    static constexpr std::uint8_t Key128 = 2;
    static constexpr std::uint8_t Key192 = 3;
    static constexpr std::uint8_t Key256 = 4;

    // The built-in values. Changing either makes every list file written before unreadable.
    // The passphrase is 16 hexadecimal characters; the encrypted key text is the key text
    // (16 to 31 bytes) encrypted by the Rijndael block string routine with chaining under the
    // passphrase's 32-byte digest (tools/make-cipher-key.cpp makes such a pair).
    static const std::string_view KeyPassphrase;
    static const std::string_view EncryptedKeyText;

    // The clock gives the initial block of chained encryption; it must outlive the object.
    explicit TextCipher(const Clock& clock = SystemClock::instance());

    // A chaining above 1 or a mode above 4 gives the empty text.
    std::string encryptString(std::string_view text, std::uint8_t mode, std::uint8_t chaining, std::uint8_t keySize);
    std::string decryptString(std::string_view text, std::uint8_t mode, std::uint8_t chaining, std::uint8_t keySize);
    // The same, writing the result into storage the caller gives (see OutputBuffer) and
    // giving its length; output is not called when the result is empty for want of a routine.
    std::size_t encryptString(std::string_view text, std::uint8_t mode, std::uint8_t chaining, std::uint8_t keySize,
        const OutputBuffer& output);
    std::size_t decryptString(std::string_view text, std::uint8_t mode, std::uint8_t chaining, std::uint8_t keySize,
        const OutputBuffer& output);

    // Mode 0: each byte xored with a running key that is advanced by the cipher byte, written
    // as two upper-case hexadecimal digits. Decryption reads pairs (either case), ignores a
    // trailing odd character, and fails with "Invalid conversion during decryption".
    static std::string hexEncrypt(std::string_view text);
    static std::string hexDecrypt(std::string_view text);

    // Fills m_key256 with the passphrase's digest (scratch), decrypts the key text, then fills
    // the key field of keySize with the key text's digest; other fields keep what they held.
    void prepareKey(std::uint8_t keySize);
    // The key text behind the built-in values; leaves the passphrase digest in m_key256.
    std::string getKeyText();

    // The two halves of the built-in values' scheme, for the key generator and its tests.
    static std::string makeEncryptedKeyText(std::string_view passphrase, std::string_view keyText, const Clock& clock);
    static std::string decryptKeyText(std::string_view passphrase, std::string_view encryptedKeyText);

    const std::array<std::uint8_t, 8>& key64Field() const { return m_key64; }
    const std::array<std::uint8_t, 16>& key128Field() const { return m_key128; }
    const std::array<std::uint8_t, 24>& key192Field() const { return m_key192; }
    const std::array<std::uint8_t, 32>& key256Field() const { return m_key256; }

private:
    std::size_t run(bool encrypt, std::string_view text, std::uint8_t mode, std::uint8_t chaining, std::uint8_t keySize,
        const OutputBuffer& output);
    // The block cipher of modes 1 to 4 under the key fields.
    std::unique_ptr<BlockCipher> makeCipher(std::uint8_t mode, std::uint8_t keySize) const;
    // The initial block of chained encryption, from millisecond counter readings.
    static std::array<std::uint8_t, BlockCipher::MaxBlockSize> initialBlock(std::uint8_t mode, const Clock& clock);

    const Clock* m_clock;
    std::array<std::uint8_t, 8> m_key64 {};
    std::array<std::uint8_t, 16> m_key128 {};
    std::array<std::uint8_t, 24> m_key192 {};
    std::array<std::uint8_t, 32> m_key256 {};
};
