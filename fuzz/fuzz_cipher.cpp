// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the text cipher's reading side: the strict Base64 reader and
// decryptString in every mode, chaining and key size code, the list file's combination
// (mode 1, chaining 0, key size 2) among them. Broken input may only ever raise
// CipherError; anything else (a crash, a sanitizer report, another exception) is a fault.
//
// Input: the first byte picks the combination, the rest is the cipher text.
#include "Base64.h"
#include "CipherError.h"
#include "FuzzCheck.h"
#include "TextCipher.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

using Fuzz::check;

namespace {

bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// A plain statement of which texts the Base64 reader accepts, to hold the fast reader to.
bool isWellFormedBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return false;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i)
        if (!inAlphabet(text[i]))
            return false;
    return true;
}

void fuzzBase64(std::string_view text)
{
    std::string bytes;
    bool accepted = true;
    try {
        bytes = base64Decode(text);
    } catch (const CipherError& e) {
        check(std::strcmp(e.what(), CipherMessage::InvalidBase64) == 0, "Base64 reader raised another message");
        accepted = false;
    }
    check(accepted == isWellFormedBase64(text), "Base64 reader accepts the wrong texts");
    if (!accepted)
        return;
    check(base64Encode(bytes).size() == text.size(), "decoded length");
    check(base64Decode(base64Encode(bytes)) == bytes, "Base64 round trip");
}

void fuzzDecrypt(std::uint8_t selector, std::string_view text)
{
    const std::uint8_t mode = selector % 6, chaining = (selector / 6) % 3, keySize = (selector / 18) % 6;
    // Uninitialised storage of exactly the size asked for, as the list file's caller gives.
    std::unique_ptr<char[]> storage;
    std::size_t asked = 0;
    const OutputBuffer output = [&](std::size_t size) {
        storage.reset(new char[size ? size : 1]);
        asked = size;
        return storage.get();
    };
    std::size_t length = 0;
    try {
        TextCipher cipher;
        length = cipher.decryptString(text, mode, chaining, keySize, output);
    } catch (const CipherError&) {
        return;
    }
    check(length <= asked, "result longer than its storage");
    // What decrypts must survive a round trip.
    const std::string plain(storage.get() ? storage.get() : "", length);
    TextCipher cipher;
    const std::string again = cipher.encryptString(plain, mode, chaining, keySize);
    check(TextCipher().decryptString(again, mode, chaining, keySize) == plain, "decrypt round trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzzBase64(text);
    fuzzDecrypt(data[0], text);
    // The list file's combination on every input, whatever the first byte picked.
    fuzzDecrypt(1 + 2 * 18, text);
    return 0;
}
