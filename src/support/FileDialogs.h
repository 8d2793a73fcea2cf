// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The file and folder dialogs that the collection and the windows open. Filters are written
// as pairs of description and pattern separated by "|", as "Tumbalo(*.tlo)|*.tlo|Text
// file(*.txt)|*.txt". A cancelled dialog gives the empty text. The program passes the Qt
// implementation; tests pass a fake that answers from a script.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // A save dialog that proposes proposedName, opens in initialFolder and adds defaultExt
    // (without dot) when the typed name has no extension. It does not ask before an existing
    // file is chosen.
    virtual QString getSaveFileName(
        const QString& filter, const QString& defaultExt, const QString& initialFolder, const QString& proposedName)
        = 0;
    virtual QString getOpenFileName(const QString& filter, const QString& initialFolder) = 0;
    virtual QString getExistingFolder(const QString& initialFolder) = 0;
};
