// SPDX-License-Identifier: GPL-3.0-or-later
#include "CipherTestUtil.h"
#include "FakeClock.h"
#include "uBase64.h"
#include "uBlockCipher.h"
#include "uCipherPrimitives.h"
#include "uKorEncryptLibBO.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lib = TKorEncryptLibBO;

// Runs Action and gives the cipher's message, or "" when nothing was raised.
std::string MessageOf(const std::function<void()>& Action)
{
    // Only ECipherException is caught and turned into its message, so any other exception leaves
    // the lambda and fails the calling test instead of passing as "no message".
    try {
        Action();
    } catch (const ECipherException& E) {
        return E.what();
    }
    return {};
}

// Rijndael works on 16-byte blocks and every other mode on 8. For the hex mode this value only
// picks the lengths tried, since the round-trip test skips its size check.
std::size_t BlockSizeOf(std::uint8_t Mode)
{
    return Mode == Lib::Rijndael ? 16 : 8;
}

TEST(HexSchemeTest, KnownTexts)
{
    // The running key starts at 1 and is advanced by each cipher byte, wrapping at 2^32 (the
    // fox needs several wraps).
    struct Case
    {
        const char* Plain;
        const char* Cipher;
    };
    // "ab" gives "6173", a prefix of the "617388" for "abc", so a cipher byte does not depend on
    // later bytes. Output is two upper-case hex digits per byte, so the 19 characters of the fox
    // give 38 digits.
    for (const Case C : { Case { "", "" }, Case { "abc", "617388" }, Case { "ab", "6173" },
             Case { "The quick brown fox", "54852003B52FA8403E345793BE552F6F9C127A" } }) {
        EXPECT_EQ(Lib::HexEncrypt(C.Plain), C.Cipher);
        Lib Cipher;
        // The block entry point with KorBlockCipher, EBC and Key128 gives exactly the HexEncrypt
        // text and reads it back, the empty text included.
        EXPECT_EQ(Cipher.EncryptString(C.Plain, Lib::KorBlockCipher, Lib::EBC, Lib::Key128), C.Cipher);
        EXPECT_EQ(Cipher.DecryptString(C.Cipher, Lib::KorBlockCipher, Lib::EBC, Lib::Key128), C.Plain);
    }
    // Either case reads; a trailing odd character is ignored, whatever it is.
    for (const Case C : { Case { "ab", "61738" }, Case { "abc", "617388Z" }, Case { "", "6" } })
        EXPECT_EQ(Lib::HexDecrypt(C.Cipher), C.Plain) << C.Cipher;
    // Lower-case digits decode to the same text as the upper-case output above.
    EXPECT_EQ(Lib::HexDecrypt("54852003b52fa8403e345793be552f6f9c127a"), "The quick brown fox");
}

TEST(HexSchemeTest, RoundTripsAllBytesAndRejectsNonHexPairs)
{
    // All holds each byte value 0 to 255 twice, so equal plain bytes meet the running key in two
    // different states.
    std::string All;
    for (int I = 0; I < 256; ++I)
        All += static_cast<char>(I);
    All += All;
    const std::string Hex = Lib::HexEncrypt(All);
    // Two digits per byte: 512 bytes give 1024 characters, all from 0-9 and A-F.
    EXPECT_EQ(Hex.size(), 2 * All.size());
    EXPECT_EQ(Hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(Lib::HexDecrypt(Hex), All);

    // Each text has one pair with a character outside the hex digits. "6G" and "G6" have it in
    // either place, "61A9 0" has a space in its third pair, "61-970" has a dash in its second, and
    // "0x" has an x.
    for (const char* Bad : { "6G", "G6", "61A9 0", "61-970", "0x" })
        EXPECT_EQ(MessageOf([&] { Lib::HexDecrypt(Bad); }), "Invalid conversion during decryption") << Bad;
}

TEST(KorEncryptLibBOTest, ListFileModeBlockCounts)
{
    struct Case
    {
        std::size_t Length, Base64Length;
    };
    // Texts get Length / 8 + 1 blocks. So 0 and 7 bytes give one 8-byte block (12 Base64
    // characters), 8 and 15 give two (24), and 16 gives three (32). A text that fills its last
    // block still gains a block.
    for (const Case C : { Case { 0, 12 }, Case { 7, 12 }, Case { 8, 24 }, Case { 15, 24 }, Case { 16, 32 } }) {
        Lib Cipher;
        const std::string Out = Cipher.EncryptString(std::string(C.Length, 'a'), Lib::Blowfish, Lib::EBC, Lib::Key128);
        EXPECT_EQ(Out.size(), C.Base64Length) << C.Length;
        EXPECT_EQ(Cipher.DecryptString(Out, Lib::Blowfish, Lib::EBC, Lib::Key128), std::string(C.Length, 'a'));
    }
    Lib Cipher;
    const std::string Empty = Cipher.EncryptString("", Lib::Blowfish, Lib::EBC, Lib::Key128);
    // The empty text's 8-byte stream is not a multiple of 3, so its Base64 ends in padding.
    EXPECT_EQ(Empty.back(), '=');
}

// Every mode, chaining and key size code: either a round trip of random bytes (with 0 and
// 255) at lengths around the block size, or the documented failure.
struct Combination
{
    std::uint8_t Mode, Chaining, KeySize;
};

class RoundTripTest : public ::testing::TestWithParam<Combination>
{ };

TEST_P(RoundTripTest, DecryptsWhatItEncryptsOrFailsAsDocumented)
{
    const auto [Mode, Chaining, KeySize] = GetParam();
    // A fixed clock reading makes every chained encryption in this test repeatable.
    FakeClock Clock(0x01020304);
    std::string Expected;
    // Only two selections fail: the hex mode has no chained form, and Rijndael accepts only codes
    // Key128 to Key256. Other modes must round-trip under every key size code.
    if (Mode == Lib::KorBlockCipher && Chaining == Lib::CBC)
        Expected = "Invalid encryption mode for the selection";
    else if (Mode == Lib::Rijndael && (KeySize < Lib::Key128 || KeySize > Lib::Key256))
        Expected = "Invalid key value for encryption/decryption";

    if (!Expected.empty()) {
        // "AAAAAAAAAAA=" is valid Base64 for one 8-byte block. Getting the selection message for
        // decryption as well shows the selection is checked before the text is read.
        EXPECT_EQ(MessageOf([&] { Lib(Clock).EncryptString("abc", Mode, Chaining, KeySize); }), Expected);
        EXPECT_EQ(MessageOf([&] { Lib(Clock).DecryptString("AAAAAAAAAAA=", Mode, Chaining, KeySize); }), Expected);
        return;
    }
    const std::size_t B = BlockSizeOf(Mode);
    // For Rijndael these lengths are 0, 1, 15, 16, 17 and 1000: empty, partial, exactly full, one
    // past a block, and many blocks.
    for (const std::size_t Length : { std::size_t(0), std::size_t(1), B - 1, B, B + 1, std::size_t(1000) }) {
        // Seeding with Length * 31 + Mode gives each length and mode its own bytes, the same on
        // every run.
        const std::string Text = RandomBytes(Length, unsigned(Length * 31 + Mode));
        const std::string Encrypted = Lib(Clock).EncryptString(Text, Mode, Chaining, KeySize);
        EXPECT_EQ(Lib(Clock).DecryptString(Encrypted, Mode, Chaining, KeySize), Text) << Length;
        // The hex mode's length is two characters per byte rather than a block count, so the size
        // check below does not apply to it.
        if (Mode == Lib::KorBlockCipher)
            continue;
        // EBC adds one block past the text's whole blocks, and CBC adds an initial block too. For
        // B = 8 and Length = 9, CBC gives 9 / 8 + 2 = 3 blocks, 24 bytes, or 32 Base64 characters.
        const std::size_t Blocks = Length / B + (Chaining == Lib::CBC ? 2 : 1);
        EXPECT_EQ(Encrypted.size(), Base64EncodedLength(Blocks * B)) << Length;
    }
}

std::vector<Combination> AllCombinations()
{
    std::vector<Combination> All;
    // 5 modes times 2 chaining codes times 6 key size codes give 60 cases.
    for (std::uint8_t Mode = 0; Mode <= 4; ++Mode)
        for (std::uint8_t Chaining = 0; Chaining <= 1; ++Chaining)
            for (std::uint8_t KeySize = 0; KeySize <= 5; ++KeySize)
                All.push_back({ Mode, Chaining, KeySize });
    return All;
}

// gtest needs a unique name of letters and digits per case; the three codes make one, such as
// Mode1Chaining0Key2.
INSTANTIATE_TEST_SUITE_P(All, RoundTripTest, ::testing::ValuesIn(AllCombinations()), [](const auto& Info) {
    return "Mode" + std::to_string(Info.param.Mode) + "Chaining" + std::to_string(Info.param.Chaining) + "Key"
        + std::to_string(Info.param.KeySize);
});

TEST(KorEncryptLibBOTest, OutOfRangeModeOrChainingGivesTheEmptyText)
{
    // Modes 5 and 255 and chaining codes 2 and 7 are out of range. Each gives "" in both
    // directions without raising, even for text that is not Base64 and for key code 0, so this
    // check runs before the key check and before any decoding.
    for (const Combination C : { Combination { 5, 0, 2 }, Combination { 255, 1, 2 }, Combination { 1, 2, 2 },
             Combination { 0, 7, 2 }, Combination { 4, 2, 0 } }) {
        Lib Cipher;
        EXPECT_EQ(Cipher.EncryptString("abc", C.Mode, C.Chaining, C.KeySize), "");
        EXPECT_EQ(Cipher.DecryptString("not even base64", C.Mode, C.Chaining, C.KeySize), "");
    }
}

TEST(KorEncryptLibBOTest, DecryptionErrorTexts)
{
    struct Case
    {
        const char* Text;
        std::uint8_t Mode, Chaining;
        const char* Message;
    };
    // Empty and three-byte streams hold no whole block, and a chained stream of only its initial
    // block (8 bytes for mode 1, 16 for mode 4) has nothing after it. Line breaks, spaces and an
    // 11-character text are rejected rather than skipped. Mode 0 chained fails on the selection
    // even for valid hex.
    const Case Cases[] = {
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
    for (const Case& C : Cases)
        EXPECT_EQ(MessageOf([&] { Lib().DecryptString(C.Text, C.Mode, C.Chaining, Lib::Key128); }), C.Message)
            << C.Text;
}

TEST(KorEncryptLibBOTest, UnfilledKeyFieldsAreAllZero)
{
    // DES under key size code 2 runs with the all-zero key: the empty text is one zero final
    // block, which the zero key turns into the published value 8CA64DE9C1B123A7.
    Lib Cipher;
    EXPECT_EQ(Cipher.EncryptString("", Lib::DES, Lib::EBC, Lib::Key128), Base64Encode(FromHex("8ca64de9c1b123a7")));
    // The list file's mode under code 0 masks with the zero key's mask words.
    const std::array<std::uint8_t, 16> Zero {};
    // The mask cipher is built from 16 zero bytes, the 128-bit field as it stands when Key32 fills
    // nothing. Its transform of a zero block is the empty text's single block.
    const TMaskCipher64 ZeroMask(Zero.data());
    std::string Block(8, '\0');
    ZeroMask.TransformBlock(reinterpret_cast<std::uint8_t*>(Block.data()));
    EXPECT_EQ(Lib().EncryptString("", Lib::Blowfish, Lib::EBC, Lib::Key32), Base64Encode(Block));
}

TEST(KorEncryptLibBOTest, KeySizeCodeFillsOnlyItsField)
{
    Lib Reference;
    // GetKeyText gives the decrypted built-in key text whose digests fill the fields. The 32-byte
    // digest of the passphrase is what the 256-bit field holds otherwise.
    const std::string KeyText = Reference.GetKeyText();
    const std::string Passphrase = DigestText(Lib::KeyPassphrase, 32);
    const auto Str = [](const auto& Field) { return std::string(Field.begin(), Field.end()); };
    for (std::uint8_t Code = 0; Code <= 5; ++Code) {
        Lib Cipher;
        // PrepareKey is called alone so the fields can be read without encrypting. Codes 0 and 5
        // fill no field, and code N from 1 to 4 fills the field of 64 * N bits.
        Cipher.PrepareKey(Code);
        EXPECT_EQ(Str(Cipher.Key64Field()), Code == 1 ? DigestText(KeyText, 8) : std::string(8, '\0')) << int(Code);
        EXPECT_EQ(Str(Cipher.Key128Field()), Code == 2 ? DigestText(KeyText, 16) : std::string(16, '\0')) << int(Code);
        EXPECT_EQ(Str(Cipher.Key192Field()), Code == 3 ? DigestText(KeyText, 24) : std::string(24, '\0')) << int(Code);
        // The 256-bit field always holds the passphrase digest as scratch, unless code 4 fills it.
        EXPECT_EQ(Str(Cipher.Key256Field()), Code == 4 ? DigestText(KeyText, 32) : Passphrase) << int(Code);
    }

    // A reused object keeps a field that a later code does not fill.
    Lib Reused;
    const std::string WithKey64 = Reused.EncryptString("abc", Lib::DES, Lib::EBC, Lib::Key64);
    // Key32 fills no field, so DES reuses the 64-bit field from the Key64 call and gives the same
    // text. A fresh object under Key32 reads a zero field and differs.
    EXPECT_EQ(Reused.EncryptString("abc", Lib::DES, Lib::EBC, Lib::Key32), WithKey64);
    EXPECT_NE(Lib().EncryptString("abc", Lib::DES, Lib::EBC, Lib::Key32), WithKey64);
}

TEST(KorEncryptLibBOTest, ChainedOutputDependsOnTheCounterReadings)
{
    // The hex mode is left out because it has no chained form.
    for (const std::uint8_t Mode : { Lib::Blowfish, Lib::DES, Lib::TripleDES, Lib::Rijndael }) {
        FakeClock Clock(1000);
        const std::string First = Lib(Clock).EncryptString("The same text", Mode, Lib::CBC, Lib::Key128);
        // Equal readings give equal output, so no other source of variation enters. One tick more
        // changes the stream, yet both decrypt, because the initial block travels in the stream.
        EXPECT_EQ(Lib(Clock).EncryptString("The same text", Mode, Lib::CBC, Lib::Key128), First) << int(Mode);
        Clock.Set(1001);
        const std::string Second = Lib(Clock).EncryptString("The same text", Mode, Lib::CBC, Lib::Key128);
        EXPECT_NE(First, Second) << int(Mode);
        EXPECT_EQ(Lib(Clock).DecryptString(First, Mode, Lib::CBC, Lib::Key128), "The same text");
        EXPECT_EQ(Lib(Clock).DecryptString(Second, Mode, Lib::CBC, Lib::Key128), "The same text");
    }
}

TEST(KorEncryptLibBOTest, InitialBlockHoldsTheCounterReadings)
{
    struct Case
    {
        std::uint8_t Mode;
        const char* InitialHex; // for the reading 0x12345678
    };
    const Case Cases[] = {
        { Lib::Blowfish, "7856341278563412" }, // two whole readings, little-endian
        { Lib::DES, "7878787800000000" }, // low bytes of four readings
        { Lib::TripleDES, "7878787800000000" },
        { Lib::Rijndael, "78780000000000000000000000000000" }, // low bytes of two readings
    };
    for (const Case& C : Cases) {
        FakeClock Clock(0x12345678);
        Lib Cipher(Clock);
        // "x" is one byte, so the stream is the encrypted initial block followed by one final
        // block.
        std::string Stream = Base64Decode(Cipher.EncryptString("x", C.Mode, Lib::CBC, Lib::Key128));
        std::unique_ptr<TBlockCipher> Block;
        // Each mode is rebuilt from the field it reads under Key128. The mask cipher, triple DES
        // and Rijndael read the filled 128-bit field; DES reads the 64-bit field, which Key128
        // leaves zero.
        if (C.Mode == Lib::Blowfish)
            Block = std::make_unique<TMaskCipher64>(Cipher.Key128Field().data());
        else if (C.Mode == Lib::DES)
            Block = MakeDesCipher(Cipher.Key64Field().data());
        else if (C.Mode == Lib::TripleDES)
            Block = MakeTripleDesCipher(Cipher.Key128Field().data());
        else
            Block = MakeRijndaelCipher(Cipher.Key128Field().data(), 16);
        const std::size_t B = Block->BlockSize();
        auto* First = reinterpret_cast<std::uint8_t*>(Stream.data());
        // Only the first B bytes are decrypted in place. The expected readings appear right after
        // that one block decryption.
        Block->DecryptBlocks(First, First, B);
        EXPECT_EQ(ToHex(Stream.substr(0, B)), C.InitialHex) << int(C.Mode);
    }
}

TEST(BuiltInKeyTest, TheBuiltInPairDecryptsToAKeyTextOfSixteenToThirtyOneBytes)
{
    // The 64 Base64 characters decode to 48 bytes, which must hold any key text of 16 to 31 bytes.
    ASSERT_EQ(Lib::KeyPassphrase.size(), 16u);
    EXPECT_EQ(Lib::KeyPassphrase.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    ASSERT_EQ(Lib::EncryptedKeyText.size(), 64u);
    EXPECT_EQ(Base64Decode(Lib::EncryptedKeyText).size(), 48u);

    const std::string KeyText = Lib().GetKeyText();
    EXPECT_GE(KeyText.size(), 16u);
    EXPECT_LE(KeyText.size(), 31u);
    // The static decryption of the built-in pair must match what an object's GetKeyText gives.
    EXPECT_EQ(Lib::DecryptKeyText(Lib::KeyPassphrase, Lib::EncryptedKeyText), KeyText);
}

TEST(BuiltInKeyTest, GeneratorMakesPairsThatDecrypt)
{
    FakeClock Clock(4242);
    // Lengths 16, 24 and 31 cover both bounds and a middle value; each must give 64 characters,
    // the size of the built-in value.
    for (const std::size_t Length : { 16u, 24u, 31u }) {
        const std::string KeyText = RandomBytes(Length, unsigned(Length));
        const std::string Encrypted = Lib::MakeEncryptedKeyText("0123456789ABCDEF", KeyText, Clock);
        EXPECT_EQ(Encrypted.size(), 64u);
        EXPECT_EQ(Lib::DecryptKeyText("0123456789ABCDEF", Encrypted), KeyText);
        // Another passphrase gives garbage, mostly with a broken final block.
        std::string Other;
        // A wrong passphrase may raise or return a text. If it raises, Other stays empty, which
        // also differs from a key text of at least 16 bytes.
        MessageOf([&] { Other = Lib::DecryptKeyText("0123456789ABCDEE", Encrypted); });
        EXPECT_NE(Other, KeyText);
    }
}

TEST(BuiltInKeyTest, ListFileCipherTextIsStable)
{
    // Pins the list file format under the built-in values: a change here means existing list
    // files no longer open.
    Lib Cipher;
    // Three bytes fit in one 8-byte block, so the pinned value is 12 Base64 characters.
    EXPECT_EQ(Cipher.EncryptString("abc", Lib::Blowfish, Lib::EBC, Lib::Key128), "Bl1DAzXLMZY=");
}

} // namespace
