// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockCipher.h"

#include <nettle/aes.h>
#include <nettle/des.h>

#include <cstring>
#include <stdexcept>

namespace {

// Single DES over one Nettle schedule that serves both directions; the key pointer must reach
// DES_KEY_SIZE bytes.
class DesCipher final : public BlockCipher
{
public:
    explicit DesCipher(const std::uint8_t* key)
    {
        // Nettle reports weak keys with 0 but sets the schedule all the same; the text
        // cipher's default DES key is all zero, so the answer is ignored on purpose.
        (void)des_set_key(&m_context, key);
    }

    std::size_t blockSize() const override { return DES_BLOCK_SIZE; }
    // length must be a whole number of blocks. Nettle handles each block on its own, so any
    // chaining is left to the caller.
    void encryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const override
    {
        des_encrypt(&m_context, length, dst, src);
    }
    void decryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const override
    {
        des_decrypt(&m_context, length, dst, src);
    }

private:
    des_ctx m_context;
};

// Two-key triple DES: the caller's key is 16 bytes, K1 then K2, and is widened here to Nettle's
// 24-byte form.
class TripleDesCipher final : public BlockCipher
{
public:
    explicit TripleDesCipher(const std::uint8_t* key)
    {
        // Nettle takes three keys; two-key triple DES repeats K1 as the third.
        std::uint8_t keys[DES3_KEY_SIZE];
        // For key bytes k0..k15, keys becomes k0..k15 followed by k0..k7, which gives the order K1
        // K2 K1.
        std::memcpy(keys, key, 16);
        std::memcpy(keys + 16, key, 8);
        (void)des3_set_key(&m_context, keys);
    }

    std::size_t blockSize() const override { return DES3_BLOCK_SIZE; }
    void encryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const override
    {
        des3_encrypt(&m_context, length, dst, src);
    }
    void decryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const override
    {
        des3_decrypt(&m_context, length, dst, src);
    }

private:
    des3_ctx m_context;
};

// Nettle's AES contexts differ per key length; this picks the matching set of functions.
template <typename Context, auto SetEncryptKey, auto SetDecryptKey, auto Encrypt, auto Decrypt>
class RijndaelCipher final : public BlockCipher
{
public:
    // Both schedules are built at construction, so one object can encrypt and decrypt. Nettle's
    // AES decryption needs its own inverted schedule.
    explicit RijndaelCipher(const std::uint8_t* key)
    {
        SetEncryptKey(&m_encrypt, key);
        SetDecryptKey(&m_decrypt, key);
    }

    std::size_t blockSize() const override { return AES_BLOCK_SIZE; }
    void encryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const override
    {
        Encrypt(&m_encrypt, length, dst, src);
    }
    void decryptBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) const override
    {
        Decrypt(&m_decrypt, length, dst, src);
    }

private:
    // Encryption schedule, read only by encryptBlocks.
    Context m_encrypt;
    // Decryption schedule, read only by decryptBlocks.
    Context m_decrypt;
};

using Rijndael128
    = RijndaelCipher<aes128_ctx, aes128_set_encrypt_key, aes128_set_decrypt_key, aes128_encrypt, aes128_decrypt>;
using Rijndael192
    = RijndaelCipher<aes192_ctx, aes192_set_encrypt_key, aes192_set_decrypt_key, aes192_encrypt, aes192_decrypt>;
using Rijndael256
    = RijndaelCipher<aes256_ctx, aes256_set_encrypt_key, aes256_set_decrypt_key, aes256_encrypt, aes256_decrypt>;

} // namespace

// Reads DES_KEY_SIZE bytes from key; the caller keeps ownership of them.
std::unique_ptr<BlockCipher> makeDesCipher(const std::uint8_t* key)
{
    return std::make_unique<DesCipher>(key);
}

std::unique_ptr<BlockCipher> makeTripleDesCipher(const std::uint8_t* key)
{
    return std::make_unique<TripleDesCipher>(key);
}

// The key length alone picks the variant: 24 bytes gives Rijndael192, and 20 bytes falls to the
// default and throws. Only keyLength bytes are read from key.
std::unique_ptr<BlockCipher> makeRijndaelCipher(const std::uint8_t* key, std::size_t keyLength)
{
    switch (keyLength) {
    case AES128_KEY_SIZE:
        return std::make_unique<Rijndael128>(key);
    case AES192_KEY_SIZE:
        return std::make_unique<Rijndael192>(key);
    case AES256_KEY_SIZE:
        return std::make_unique<Rijndael256>(key);
    default:
        throw std::invalid_argument("Rijndael takes a key of 16, 24 or 32 bytes");
    }
}
