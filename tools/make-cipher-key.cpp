// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the two built-in values of the text cipher: a 16-character hexadecimal passphrase
// and the matching encrypted key text. Run it once, paste its output into
// src/cipher/uBuiltInKey.cpp, and never again: list files written under one pair can be read
// only by a build with the same pair.
//
//   make-cipher-key                       random passphrase and random 24-character key text
//   make-cipher-key PASSPHRASE KEYTEXT    the given ones (16 hex digits; 16 to 31 bytes)
#include "TextCipher.h"

#include <cstdio>
#include <random>
#include <string>

namespace {

bool isPassphrase(const std::string& text)
{
    if (text.size() != 16)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

std::string randomText(std::size_t length, const char* alphabet, std::size_t alphabetSize)
{
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, alphabetSize - 1);
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += alphabet[pick(source)];
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: %s [PASSPHRASE KEYTEXT]\n", argv[0]);
        return 2;
    }
    const std::string passphrase = argc == 3 ? argv[1] : randomText(16, Hex, sizeof Hex - 1);
    const std::string keyText = argc == 3 ? argv[2] : randomText(24, Letters, sizeof Letters - 1);
    if (!isPassphrase(passphrase)) {
        std::fprintf(stderr, "the passphrase must be 16 characters 0-9 or A-F\n");
        return 2;
    }
    if (keyText.size() < 16 || keyText.size() > 31) {
        std::fprintf(stderr, "the key text must be 16 to 31 bytes long\n");
        return 2;
    }

    const std::string encrypted = TextCipher::makeEncryptedKeyText(passphrase, keyText, SystemClock::instance());
    // Prove the pair before anyone pastes it.
    if (TextCipher::decryptKeyText(passphrase, encrypted) != keyText || encrypted.size() != 64) {
        std::fprintf(stderr, "the encrypted key text does not decrypt to the key text\n");
        return 1;
    }
    std::printf("const std::string_view TextCipher::KeyPassphrase = \"%s\";\n", passphrase.c_str());
    std::printf("const std::string_view TextCipher::EncryptedKeyText = \"%s\";\n", encrypted.c_str());
    return 0;
}
