// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextCipher.h"
#include "Base64.h"
#include "BlockCipher.h"
#include "CipherPrimitives.h"
#include "CipherTestUtil.h"
#include "FakeClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lib = TextCipher;

// Runs action and gives the cipher's message, or "" when nothing was raised.
std::string messageOf(const std::function<void()>& action)
{
    // Only CipherError is caught. Any other exception fails the calling test rather than reading
    // as an empty message.
    try {
        action();
    } catch (const CipherError& e) {
        return e.what();
    }
    return {};
}

std::size_t blockSizeOf(std::uint8_t mode)
{
    // 16 for Rijndael, otherwise 8. The hex mode uses it only to choose the lengths tried.
    return mode == Lib::Rijndael ? 16 : 8;
}

TEST(HexSchemeTest, KnownTexts)
{
    // The running key starts at 1 and is advanced by each cipher byte, wrapping at 2^32 (the
    // fox needs several wraps).
    struct Case
    {
        const char* plain;
        const char* cipher;
    };
    // "6173" for "ab" is a prefix of "617388" for "abc", so later bytes never change earlier
    // cipher bytes. The 19-character fox gives 38 upper-case digits.
    for (const Case c : { Case { "", "" }, Case { "abc", "617388" }, Case { "ab", "6173" },
             Case { "The quick brown fox", "54852003B52FA8403E345793BE552F6F9C127A" } }) {
        EXPECT_EQ(Lib::hexEncrypt(c.plain), c.cipher);
        Lib cipher;
        // With KorBlockCipher, EBC and Key128 the block entry point yields exactly hexEncrypt's
        // text, and it reads that text back.
        EXPECT_EQ(cipher.encryptString(c.plain, Lib::KorBlockCipher, Lib::EBC, Lib::Key128), c.cipher);
        EXPECT_EQ(cipher.decryptString(c.cipher, Lib::KorBlockCipher, Lib::EBC, Lib::Key128), c.plain);
    }
    // Either case reads; a trailing odd character is ignored, whatever it is.
    for (const Case c : { Case { "ab", "61738" }, Case { "abc", "617388Z" }, Case { "", "6" } })
        EXPECT_EQ(Lib::hexDecrypt(c.cipher), c.plain) << c.cipher;
    // Lower-case digits read back to the same text.
    EXPECT_EQ(Lib::hexDecrypt("54852003b52fa8403e345793be552f6f9c127a"), "The quick brown fox");
}

TEST(HexSchemeTest, RoundTripsAllBytesAndRejectsNonHexPairs)
{
    // Every byte value appears twice, so equal bytes meet the running key in different states.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    all += all;
    const std::string hex = Lib::hexEncrypt(all);
    // 512 bytes give 1024 digits, none of them lower case.
    EXPECT_EQ(hex.size(), 2 * all.size());
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(Lib::hexDecrypt(hex), all);

    // Each text has one pair with a non-hex character: a G in either place, a space in the third
    // pair of "61A9 0", a dash in the second pair of "61-970", or the x of "0x".
    for (const char* bad : { "6G", "G6", "61A9 0", "61-970", "0x" })
        EXPECT_EQ(messageOf([&] { Lib::hexDecrypt(bad); }), "Invalid conversion during decryption") << bad;
}

TEST(TextCipherTest, ListFileModeBlockCounts)
{
    struct Case
    {
        std::size_t length, base64Length;
    };
    // The stream has length / 8 + 1 blocks. Lengths 0 and 7 give 8 bytes (12 characters), 8 and 15
    // give 16 (24), and 16 gives 24 (32), so a full last block still adds a block.
    for (const Case c : { Case { 0, 12 }, Case { 7, 12 }, Case { 8, 24 }, Case { 15, 24 }, Case { 16, 32 } }) {
        Lib cipher;
        const std::string out = cipher.encryptString(std::string(c.length, 'a'), Lib::Blowfish, Lib::EBC, Lib::Key128);
        EXPECT_EQ(out.size(), c.base64Length) << c.length;
        EXPECT_EQ(cipher.decryptString(out, Lib::Blowfish, Lib::EBC, Lib::Key128), std::string(c.length, 'a'));
    }
    Lib cipher;
    const std::string empty = cipher.encryptString("", Lib::Blowfish, Lib::EBC, Lib::Key128);
    // Eight bytes are not a multiple of three, so even the empty text's Base64 is padded.
    EXPECT_EQ(empty.back(), '=');
}

// Every mode, chaining and key size code: either a round trip of random bytes (with 0 and
// 255) at lengths around the block size, or the documented failure.
struct Combination
{
    std::uint8_t mode, chaining, keySize;
};

class RoundTripTest : public ::testing::TestWithParam<Combination>
{ };

TEST_P(RoundTripTest, DecryptsWhatItEncryptsOrFailsAsDocumented)
{
    const auto [mode, chaining, keySize] = GetParam();
    // The clock reading stays fixed, so each chained encryption here repeats.
    FakeClock clock(0x01020304);
    std::string expected;
    // The hex mode rejects CBC, and Rijndael rejects codes outside Key128 to Key256. Every other
    // combination must round-trip.
    if (mode == Lib::KorBlockCipher && chaining == Lib::CBC)
        expected = "Invalid encryption mode for the selection";
    else if (mode == Lib::Rijndael && (keySize < Lib::Key128 || keySize > Lib::Key256))
        expected = "Invalid key value for encryption/decryption";

    if (!expected.empty()) {
        // The decrypt input is valid Base64 for one block, yet the selection message is still
        // expected, so the selection is checked first.
        EXPECT_EQ(messageOf([&] { Lib(clock).encryptString("abc", mode, chaining, keySize); }), expected);
        EXPECT_EQ(messageOf([&] { Lib(clock).decryptString("AAAAAAAAAAA=", mode, chaining, keySize); }), expected);
        return;
    }
    const std::size_t b = blockSizeOf(mode);
    // For 8-byte modes the lengths are 0, 1, 7, 8, 9 and 1000.
    for (const std::size_t length : { std::size_t(0), std::size_t(1), b - 1, b, b + 1, std::size_t(1000) }) {
        // length * 31 + mode seeds different bytes per length and mode, stable across runs.
        const std::string text = randomBytes(length, unsigned(length * 31 + mode));
        const std::string encrypted = Lib(clock).encryptString(text, mode, chaining, keySize);
        EXPECT_EQ(Lib(clock).decryptString(encrypted, mode, chaining, keySize), text) << length;
        // Hex output has two characters per byte, not whole blocks, so the size formula below is
        // skipped.
        if (mode == Lib::KorBlockCipher)
            continue;
        // CBC adds an initial block to EBC's extra block. For example, length 16 with b = 16 under
        // CBC gives 1 + 2 = 3 blocks, 48 bytes, or 64 characters.
        const std::size_t blocks = length / b + (chaining == Lib::CBC ? 2 : 1);
        EXPECT_EQ(encrypted.size(), base64EncodedLength(blocks * b)) << length;
    }
}

std::vector<Combination> allCombinations()
{
    std::vector<Combination> all;
    // 5 * 2 * 6 = 60 combinations.
    for (std::uint8_t mode = 0; mode <= 4; ++mode)
        for (std::uint8_t chaining = 0; chaining <= 1; ++chaining)
            for (std::uint8_t keySize = 0; keySize <= 5; ++keySize)
                all.push_back({ mode, chaining, keySize });
    return all;
}

// The three codes give each case a unique name made only of letters and digits, as gtest requires.
INSTANTIATE_TEST_SUITE_P(All, RoundTripTest, ::testing::ValuesIn(allCombinations()), [](const auto& info) {
    return "Mode" + std::to_string(info.param.mode) + "Chaining" + std::to_string(info.param.chaining) + "Key"
        + std::to_string(info.param.keySize);
});

TEST(TextCipherTest, OutOfRangeModeOrChainingGivesTheEmptyText)
{
    // Out-of-range modes (5, 255) or chaining codes (2, 7) give "" both ways without raising. This
    // holds even for input that is not Base64 and with key code 0, so this check precedes the key
    // check and decoding.
    for (const Combination c : { Combination { 5, 0, 2 }, Combination { 255, 1, 2 }, Combination { 1, 2, 2 },
             Combination { 0, 7, 2 }, Combination { 4, 2, 0 } }) {
        Lib cipher;
        EXPECT_EQ(cipher.encryptString("abc", c.mode, c.chaining, c.keySize), "");
        EXPECT_EQ(cipher.decryptString("not even base64", c.mode, c.chaining, c.keySize), "");
    }
}

TEST(TextCipherTest, DecryptionErrorTexts)
{
    struct Case
    {
        const char* text;
        std::uint8_t mode, chaining;
        const char* message;
    };
    // No whole block, or an initial block alone (8 bytes in mode 1, 16 in mode 4), is a format
    // error. CR LF, a space and a length not divisible by four are Base64 errors. The last two
    // rows are the hex mode's conversion and chaining errors.
    const Case cases[] = {
        { "", 1, 0, "Invalid file format" },
        { "QUJD", 1, 0, "Invalid file format" }, // three bytes: no whole block
        { "AAAAAAAAAAA=", 1, 1, "Invalid file format" }, // the initial block only
        { "AAAAAAAAAAAAAAAAAAAAAA==", 4, 1, "Invalid file format" },
        { "AAAAAAAAAAA=\r\n", 1, 0, "Invalid Base64 Character" },
        { "AAAA AAAAAAA", 2, 0, "Invalid Base64 Character" },
        { "AAAAAAAAAAA", 3, 0, "Invalid Base64 Character" },
        { "6G", 0, 0, "Invalid conversion during decryption" },
        { "61A970", 0, 1, "Invalid encryption mode for the selection" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageOf([&] { Lib().decryptString(c.text, c.mode, c.chaining, Lib::Key128); }), c.message)
            << c.text;
}

TEST(TextCipherTest, UnfilledKeyFieldsAreAllZero)
{
    // DES under key size code 2 runs with the all-zero key: the empty text is one zero final
    // block, which the zero key turns into the published value 8CA64DE9C1B123A7.
    Lib cipher;
    EXPECT_EQ(cipher.encryptString("", Lib::DES, Lib::EBC, Lib::Key128), base64Encode(fromHex("8ca64de9c1b123a7")));
    // The list file's mode under code 0 masks with the zero key's mask words.
    const std::array<std::uint8_t, 16> zero {};
    // Built from 16 zero bytes, as the 128-bit field stays under Key32. Masking a zero block gives
    // the empty text's only block.
    const MaskCipher64 zeroMask(zero.data());
    std::string block(8, '\0');
    zeroMask.transformBlock(reinterpret_cast<std::uint8_t*>(block.data()));
    EXPECT_EQ(Lib().encryptString("", Lib::Blowfish, Lib::EBC, Lib::Key32), base64Encode(block));
}

TEST(TextCipherTest, KeySizeCodeFillsOnlyItsField)
{
    Lib reference;
    // keyText is what the built-in pair decrypts to. passphrase is the 32-byte digest the 256-bit
    // field keeps when code 4 does not fill it.
    const std::string keyText = reference.getKeyText();
    const std::string passphrase = digestText(Lib::KeyPassphrase, 32);
    const auto str = [](const auto& field) { return std::string(field.begin(), field.end()); };
    for (std::uint8_t code = 0; code <= 5; ++code) {
        Lib cipher;
        // prepareKey alone fills the fields without encrypting. Codes 1 to 4 fill the 64-, 128-,
        // 192- and 256-bit fields, and codes 0 and 5 fill none.
        cipher.prepareKey(code);
        EXPECT_EQ(str(cipher.key64Field()), code == 1 ? digestText(keyText, 8) : std::string(8, '\0')) << int(code);
        EXPECT_EQ(str(cipher.key128Field()), code == 2 ? digestText(keyText, 16) : std::string(16, '\0')) << int(code);
        EXPECT_EQ(str(cipher.key192Field()), code == 3 ? digestText(keyText, 24) : std::string(24, '\0')) << int(code);
        // The 256-bit field always holds the passphrase digest as scratch, unless code 4 fills it.
        EXPECT_EQ(str(cipher.key256Field()), code == 4 ? digestText(keyText, 32) : passphrase) << int(code);
    }

    // A reused object keeps a field that a later code does not fill.
    Lib reused;
    const std::string withKey64 = reused.encryptString("abc", Lib::DES, Lib::EBC, Lib::Key64);
    // Under Key32 nothing is refilled, so DES still reads the 64-bit field from the Key64 call. A
    // fresh object reads zeros instead.
    EXPECT_EQ(reused.encryptString("abc", Lib::DES, Lib::EBC, Lib::Key32), withKey64);
    EXPECT_NE(Lib().encryptString("abc", Lib::DES, Lib::EBC, Lib::Key32), withKey64);
}

TEST(TextCipherTest, ChainedOutputDependsOnTheCounterReadings)
{
    // Every mode but the hex mode, which has no CBC form.
    for (const std::uint8_t mode : { Lib::Blowfish, Lib::DES, Lib::TripleDES, Lib::Rijndael }) {
        FakeClock clock(1000);
        const std::string first = Lib(clock).encryptString("The same text", mode, Lib::CBC, Lib::Key128);
        // Same reading, same output: nothing else varies the stream. One tick later it differs,
        // and both still decrypt because the initial block is carried in the stream.
        EXPECT_EQ(Lib(clock).encryptString("The same text", mode, Lib::CBC, Lib::Key128), first) << int(mode);
        clock.set(1001);
        const std::string second = Lib(clock).encryptString("The same text", mode, Lib::CBC, Lib::Key128);
        EXPECT_NE(first, second) << int(mode);
        EXPECT_EQ(Lib(clock).decryptString(first, mode, Lib::CBC, Lib::Key128), "The same text");
        EXPECT_EQ(Lib(clock).decryptString(second, mode, Lib::CBC, Lib::Key128), "The same text");
    }
}

TEST(TextCipherTest, InitialBlockHoldsTheCounterReadings)
{
    struct Case
    {
        std::uint8_t mode;
        const char* initialHex; // for the reading 0x12345678
    };
    const Case cases[] = {
        { Lib::Blowfish, "7856341278563412" }, // two whole readings, little-endian
        { Lib::DES, "7878787800000000" }, // low bytes of four readings
        { Lib::TripleDES, "7878787800000000" },
        { Lib::Rijndael, "78780000000000000000000000000000" }, // low bytes of two readings
    };
    for (const Case& c : cases) {
        FakeClock clock(0x12345678);
        Lib cipher(clock);
        // One byte of text gives two blocks: the encrypted initial block, then the final block.
        std::string stream = base64Decode(cipher.encryptString("x", c.mode, Lib::CBC, Lib::Key128));
        std::unique_ptr<BlockCipher> block;
        // Each mode is rebuilt from the field it reads under Key128. DES reads the 64-bit field,
        // which stays zero; the others read the filled 128-bit field.
        if (c.mode == Lib::Blowfish)
            block = std::make_unique<MaskCipher64>(cipher.key128Field().data());
        else if (c.mode == Lib::DES)
            block = makeDesCipher(cipher.key64Field().data());
        else if (c.mode == Lib::TripleDES)
            block = makeTripleDesCipher(cipher.key128Field().data());
        else
            block = makeRijndaelCipher(cipher.key128Field().data(), 16);
        const std::size_t b = block->blockSize();
        auto* first = reinterpret_cast<std::uint8_t*>(stream.data());
        // Decrypting just the first b bytes in place must yield the readings directly.
        block->decryptBlocks(first, first, b);
        EXPECT_EQ(toHex(stream.substr(0, b)), c.initialHex) << int(c.mode);
    }
}

TEST(BuiltInKeyTest, TheBuiltInPairDecryptsToAKeyTextOfSixteenToThirtyOneBytes)
{
    ASSERT_EQ(Lib::KeyPassphrase.size(), 16u);
    EXPECT_EQ(Lib::KeyPassphrase.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // 64 Base64 characters decode to 48 bytes, room for any key text of 16 to 31 bytes.
    ASSERT_EQ(Lib::EncryptedKeyText.size(), 64u);
    EXPECT_EQ(base64Decode(Lib::EncryptedKeyText).size(), 48u);

    const std::string keyText = Lib().getKeyText();
    EXPECT_GE(keyText.size(), 16u);
    EXPECT_LE(keyText.size(), 31u);
    // The static decryption of the built-in pair must equal what an object gives.
    EXPECT_EQ(Lib::decryptKeyText(Lib::KeyPassphrase, Lib::EncryptedKeyText), keyText);
}

TEST(BuiltInKeyTest, GeneratorMakesPairsThatDecrypt)
{
    FakeClock clock(4242);
    // 16, 24 and 31 bytes cover both bounds of the key text length, and each encrypts to 64
    // characters.
    for (const std::size_t length : { 16u, 24u, 31u }) {
        const std::string keyText = randomBytes(length, unsigned(length));
        const std::string encrypted = Lib::makeEncryptedKeyText("0123456789ABCDEF", keyText, clock);
        EXPECT_EQ(encrypted.size(), 64u);
        EXPECT_EQ(Lib::decryptKeyText("0123456789ABCDEF", encrypted), keyText);
        // Another passphrase gives garbage, mostly with a broken final block.
        std::string other;
        // If the wrong passphrase raises, other stays empty. Either way it cannot equal a key text
        // of at least 16 bytes.
        messageOf([&] { other = Lib::decryptKeyText("0123456789ABCDEE", encrypted); });
        EXPECT_NE(other, keyText);
    }
}

TEST(BuiltInKeyTest, ListFileCipherTextIsStable)
{
    // Pins the list file format under the built-in values: a change here means existing list
    // files no longer open.
    Lib cipher;
    // Three bytes fit one 8-byte block: 12 characters.
    EXPECT_EQ(cipher.encryptString("abc", Lib::Blowfish, Lib::EBC, Lib::Key128), "Bl1DAzXLMZY=");
}

} // namespace
