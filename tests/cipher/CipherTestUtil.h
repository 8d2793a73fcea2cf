// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

// Small helpers shared by the cipher tests.

inline std::string fromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

inline std::string toHex(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += Digits[static_cast<std::uint8_t>(c) >> 4];
        hex += Digits[static_cast<std::uint8_t>(c) & 15];
    }
    return hex;
}

inline const std::uint8_t* bytesOf(const std::string& bytes)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// Random bytes that always hold a 0 and a 255 when long enough, from a fixed seed.
inline std::string randomBytes(std::size_t length, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(length, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(byte(engine));
    if (length >= 2) {
        bytes[length / 2] = '\0';
        bytes[length - 1] = static_cast<char>(255);
    }
    return bytes;
}
