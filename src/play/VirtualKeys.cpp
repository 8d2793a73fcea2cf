// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualKeys.h"

#include <QHash>

namespace VirtualKeys {

namespace {

// Keys of the keypad that are not digits: multiply, add, separator, subtract, decimal, divide.
int keypadOperator(int key)
{
    // Consulted only for keys that carry the keypad modifier, so these keys reach the
    // main-keyboard table below only when typed off the keypad: Key_Asterisk gives 106 from the
    // keypad but '8' from Shift+8.
    switch (key) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Comma:
        return 108;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
        return 110;
    case Qt::Key_Slash:
        return 111;
    // The keypad's Enter gives the same code as Return, so the play window treats both alike.
    case Qt::Key_Enter:
        return VkReturn;
    // -1 rather than 0 lets fromQt tell "not a keypad operator" apart and fall through to the
    // other tables.
    default:
        return -1;
    }
}

const QHash<int, int>& otherKeys()
{
    // A function-local static, built once on the first call; several Qt keys may share one code,
    // as the two symbols of one key do (Colon and Semicolon both give 186).
    static const QHash<int, int> Table {
        { Qt::Key_Backspace, 8 },
        { Qt::Key_Tab, 9 },
        { Qt::Key_Backtab, 9 },
        { Qt::Key_Clear, 12 },
        { Qt::Key_Return, VkReturn },
        { Qt::Key_Enter, VkReturn },
        { Qt::Key_Shift, VkShift },
        { Qt::Key_Control, VkControl },
        { Qt::Key_Alt, VkMenu },
        { Qt::Key_AltGr, VkMenu },
        { Qt::Key_Pause, 19 },
        { Qt::Key_CapsLock, 20 },
        { Qt::Key_Escape, VkEscape },
        { Qt::Key_Space, VkSpace },
        { Qt::Key_PageUp, 33 },
        { Qt::Key_PageDown, 34 },
        { Qt::Key_End, 35 },
        { Qt::Key_Home, 36 },
        { Qt::Key_Left, VkLeft },
        { Qt::Key_Up, VkUp },
        { Qt::Key_Right, VkRight },
        { Qt::Key_Down, VkDown },
        { Qt::Key_Print, 44 },
        { Qt::Key_Insert, 45 },
        { Qt::Key_Delete, 46 },
        { Qt::Key_Meta, 91 },
        { Qt::Key_Super_L, 91 },
        { Qt::Key_Super_R, 92 },
        { Qt::Key_Menu, 93 },
        { Qt::Key_NumLock, 144 },
        { Qt::Key_ScrollLock, 145 },
        // The shifted digits of the usual layout stand for their digit keys.
        { Qt::Key_Exclam, '1' },
        { Qt::Key_At, '2' },
        { Qt::Key_NumberSign, '3' },
        { Qt::Key_Dollar, '4' },
        { Qt::Key_Percent, '5' },
        { Qt::Key_AsciiCircum, '6' },
        { Qt::Key_Ampersand, '7' },
        { Qt::Key_Asterisk, '8' },
        { Qt::Key_ParenLeft, '9' },
        { Qt::Key_ParenRight, '0' },
        // Punctuation keys of the main keyboard.
        { Qt::Key_Semicolon, 186 },
        { Qt::Key_Colon, 186 },
        { Qt::Key_Equal, 187 },
        { Qt::Key_Plus, 187 },
        { Qt::Key_Comma, 188 },
        { Qt::Key_Less, 188 },
        { Qt::Key_Minus, 189 },
        { Qt::Key_Underscore, 189 },
        { Qt::Key_Period, 190 },
        { Qt::Key_Greater, 190 },
        { Qt::Key_Slash, 191 },
        { Qt::Key_Question, 191 },
        { Qt::Key_QuoteLeft, 192 },
        { Qt::Key_AsciiTilde, 192 },
        { Qt::Key_BracketLeft, 219 },
        { Qt::Key_BraceLeft, 219 },
        { Qt::Key_Backslash, 220 },
        { Qt::Key_Bar, 220 },
        { Qt::Key_BracketRight, 221 },
        { Qt::Key_BraceRight, 221 },
        { Qt::Key_Apostrophe, 222 },
        { Qt::Key_QuoteDbl, 222 },
    };
    return Table;
}

} // namespace

int fromQt(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Digits come first: the keypad's 4 is Key_4 (52) with the keypad modifier, giving VkNumpaD0 +
    // 4 = 100, while the main keyboard's 4 stays 52.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VkNumpaD0 + (key - Qt::Key_0) : key; // Qt's digits are their ASCII codes
    if (keypad) {
        const int keypadOp = keypadOperator(key);
        if (keypadOp >= 0)
            return keypadOp;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // Qt's letters are their upper-case ASCII codes, as the virtual keys are
    // The F-keys are contiguous on both sides, so F3 is VkF1 + 2 = 114.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VkF1 + (key - Qt::Key_F1);
    // Keypad keys other than digits and operators (Home, the arrows with Num Lock off) also land
    // here and get the main keyboard's codes; a key absent from the table gives 0.
    return otherKeys().value(key, 0);
}

} // namespace VirtualKeys
