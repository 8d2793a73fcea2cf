// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clipboard.h"

// A clipboard held in memory.
class FakeClipboard final : public Clipboard
{
public:
    // Returns whatever the test put in plainText; nothing in this fake writes it.
    QString text() const override { return plainText; }
    QImage image() const override { return picture; }
    // A later image() returns this value, so a test can check what was copied.
    void setImage(const QImage& value) override { picture = value; }
    QStringList fileNames() const override { return files; }

    QString plainText;
    QImage picture;
    QStringList files;
};
