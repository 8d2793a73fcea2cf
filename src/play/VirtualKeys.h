// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyEvent>

// The play window's keys are handled by their virtual-key codes (Esc 27, Enter 13, the arrows
// 37 to 40, the digits 48 to 57, F1 112 to F12 123, ...), the one table of key meanings the
// window and its help text were made for. This is the one place where Qt's keys become those
// codes. Modifiers are not looked at, except that a key of the numeric keypad gets the
// keypad's own code (the keypad's 4 is 100, the main keyboard's 4 is 52). A shifted digit of
// the main keyboard ("$" on Shift+4 with the usual layout) counts as its digit, as the key
// itself is the same. Keys without a code of their own give 0.
namespace VirtualKeys {

constexpr int VkReturn = 13;
constexpr int VkShift = 16;
constexpr int VkControl = 17;
constexpr int VkMenu = 18;
constexpr int VkEscape = 27;
constexpr int VkSpace = 32;
constexpr int VkLeft = 37;
constexpr int VkUp = 38;
constexpr int VkRight = 39;
constexpr int VkDown = 40;
constexpr int Vk4 = 52;
constexpr int Vk5 = 53;
constexpr int VkLwin = 91;
constexpr int VkRwin = 92;
constexpr int VkNumpaD0 = 96;
constexpr int VkF1 = 112;
constexpr int VkF2 = 113;
constexpr int VkF4 = 115;
constexpr int VkF5 = 116;
constexpr int VkF6 = 117;
constexpr int VkF7 = 118;
constexpr int VkF8 = 119;
constexpr int VkF9 = 120;
constexpr int VkF10 = 121;
constexpr int VkF11 = 122;
constexpr int VkF12 = 123;

int fromQt(int key, Qt::KeyboardModifiers modifiers);

inline int fromQt(const QKeyEvent& event)
{
    return fromQt(event.key(), event.modifiers());
}

} // namespace VirtualKeys
