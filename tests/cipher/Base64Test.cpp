// SPDX-License-Identifier: GPL-3.0-or-later
#include "Base64.h"
#include "CipherError.h"
#include "CipherTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64Test, EncodesAndDecodesKnownValues)
{
    struct Case
    {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        { std::string("\x00\xFF", 2), "AP8=" },
        { std::string("\xFB\xEF\xBE", 3), "++++" },
        { std::string("\xFF\xFF\xFF", 3), "////" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64Test, RoundTripsEveryLengthUpToAFewGroups)
{
    for (std::size_t length = 0; length < 100; ++length) {
        const std::string bytes = randomBytes(length, unsigned(length));
        const std::string text = base64Encode(bytes);
        ASSERT_EQ(text.size(), base64EncodedLength(length));
        EXPECT_EQ(base64Decode(text), bytes) << length;
    }
}

TEST(Base64Test, RejectsAnythingButWholeWellFormedGroups)
{
    const std::string rejected[] = {
        "Zg=", // not a multiple of four
        "Zm9vY",
        "A",
        "Zm9v\r\n", // line break
        "Zm9v\nZm9v",
        "Zm 9", // blank
        "Zm-v", // between "+" and "z" but not in the alphabet
        "Zm?v",
        "Zm9{", // above "z"
        "Zm9\x80",
        std::string("Zm9\0", 4),
        "Z===", // padding too early
        "====",
        "Zg=v", // padding not at the end of the group
        "Zg==Zm9v", // padding before the last group
        "=Zm9",
    };
    for (const std::string& text : rejected) {
        try {
            base64Decode(text);
            ADD_FAILURE() << "accepted " << toHex(text);
        } catch (const CipherError& e) {
            EXPECT_STREQ(e.what(), "Invalid Base64 Character") << toHex(text);
        }
    }
}

} // namespace
