// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// One entry of the word list as the play window shows and speaks it, taken from the presenter
// once per key: painting and speaking then work on this value instead of asking the list
// again. The view's focused row stays the one place that says which entry is current.
struct WordEntry
{
    // The button-face value, the colour of an entry without one (and of no entry).
    static constexpr std::uint32_t NoColor = 0xFF00000F;

    QString word; // without blanks and control characters at both ends; empty without an entry
    std::uint32_t backColor = NoColor; // 0x00BBGGRR
    QString pictureFile; // empty when the entry has no picture
    QString clipFile; // empty when the entry has no clip

    bool isEmpty() const { return word.isEmpty(); }
    bool operator==(const WordEntry&) const = default;
};
