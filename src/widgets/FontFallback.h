// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// The face Chinese text falls back on where the chosen face lacks a character: a complete CJK
// face (Debian's fonts-noto-cjk), which also has the CJK punctuation ("〈", "〉", "《", "》")
// that smaller Chinese faces draw as boxes.
extern const QString ChineseFallbackFamily;

// font with ChineseFallbackFamily behind its own families, so that any character its own face
// lacks comes from there before the system's general fallback is asked. The first family (the
// one the adult chose, and the one shown and stored) stays first; a name the system matches to
// another face is followed by that face. A font that already lists the fallback comes back
// unchanged.
QFont withChineseFallback(const QFont& font);
