// SPDX-License-Identifier: GPL-3.0-or-later
#include "Base64.h"

#include "CipherError.h"

#include <array>
#include <cstring>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for each 12-bit value, so a group of three bytes takes two lookups.
constexpr std::array<char, 2 * 4096> makePairTable()
{
    std::array<char, 2 * 4096> table {};
    for (int i = 0; i < 4096; ++i) {
        table[2 * i] = Alphabet[i >> 6];
        table[2 * i + 1] = Alphabet[i & 63];
    }
    return table;
}
constexpr auto PairTable = makePairTable();

// Decoding tables, one per place in a group: each holds the character's six bits already
// shifted to their place in the 24-bit group, or the Bad bit for a character outside the
// alphabet, so a group is four lookups, three ors and one test.
constexpr std::uint32_t Bad = 0x01000000u;

constexpr std::array<std::uint32_t, 256> makeDecodeTable(int shift)
{
    std::array<std::uint32_t, 256> table {};
    for (auto& entry : table)
        entry = Bad;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Alphabet[i])] = std::uint32_t(i) << shift;
    return table;
}
constexpr auto Decode0 = makeDecodeTable(18);
constexpr auto Decode1 = makeDecodeTable(12);
constexpr auto Decode2 = makeDecodeTable(6);
constexpr auto Decode3 = makeDecodeTable(0);

[[noreturn]] void failBase64()
{
    throw CipherError(CipherMessage::InvalidBase64);
}

} // namespace

void base64EncodeTo(const std::uint8_t* bytes, std::size_t length, char* out)
{
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t group = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        std::memcpy(out, &PairTable[2 * (group >> 12)], 2);
        std::memcpy(out + 2, &PairTable[2 * (group & 0xFFF)], 2);
        out += 4;
    }
    const std::size_t rest = length - i;
    if (rest == 0)
        return;
    const std::uint32_t group = std::uint32_t(bytes[i]) << 16 | (rest == 2 ? std::uint32_t(bytes[i + 1]) << 8 : 0);
    out[0] = Alphabet[group >> 18];
    out[1] = Alphabet[(group >> 12) & 63];
    out[2] = rest == 2 ? Alphabet[(group >> 6) & 63] : '=';
    out[3] = '=';
}

std::string base64Encode(std::string_view bytes)
{
    std::string result(base64EncodedLength(bytes.size()), '\0');
    base64EncodeTo(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), result.data());
    return result;
}

std::size_t base64DecodedLength(std::string_view text)
{
    if (text.size() % 4 != 0)
        failBase64();
    if (text.empty())
        return 0;
    // Padding counts only at the end; a "=" anywhere else fails in base64DecodeTo.
    const std::size_t padding = text.back() != '=' ? 0 : (text[text.size() - 2] == '=' ? 2 : 1);
    return text.size() / 4 * 3 - padding;
}

void base64DecodeTo(std::string_view text, std::uint8_t* out)
{
    const std::size_t length = base64DecodedLength(text);
    if (length == 0)
        return;
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t groups = text.size() / 4;
    const std::size_t padding = groups * 3 - length;

    for (std::size_t g = 0; g + 1 < groups; ++g, in += 4, out += 3) {
        const std::uint32_t group = Decode0[in[0]] | Decode1[in[1]] | Decode2[in[2]] | Decode3[in[3]];
        if (group & Bad)
            failBase64();
        out[0] = std::uint8_t(group >> 16);
        out[1] = std::uint8_t(group >> 8);
        out[2] = std::uint8_t(group);
    }

    // The last group: the padding characters count as zero bits.
    const std::uint32_t group
        = Decode0[in[0]] | Decode1[in[1]] | (padding >= 2 ? 0 : Decode2[in[2]]) | (padding >= 1 ? 0 : Decode3[in[3]]);
    if (group & Bad)
        failBase64();
    out[0] = std::uint8_t(group >> 16);
    if (padding < 2)
        out[1] = std::uint8_t(group >> 8);
    if (padding < 1)
        out[2] = std::uint8_t(group);
}

std::string base64Decode(std::string_view text)
{
    std::string result(base64DecodedLength(text), '\0');
    base64DecodeTo(text, reinterpret_cast<std::uint8_t*>(result.data()));
    return result;
}
