// SPDX-License-Identifier: GPL-3.0-or-later
// The two built-in values of the text cipher, made once with tools/make-cipher-key.
// Every list file depends on them: never change them.
#include "TextCipher.h"

const std::string_view TextCipher::KeyPassphrase = "EDC64CC29D17C31F";
const std::string_view TextCipher::EncryptedKeyText
    = "se8lmO9xKOqtV+8j9YRxqktBUFrNidgWD39y3I+jarrR4SFNAAYHRna7wma8m6Jr";
