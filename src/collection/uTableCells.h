// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <limits>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

// The kinds of value a table field holds.
enum class TFieldType {
    Integer, // 32-bit signed integer ("i4" in the data packet)
    String, // text of at most Size characters (Unicode code points)
    // A field of another type of the data packet ("boolean", "i2", "i8", "r8", "date",
    // "dateTime", "bin.hex", ...). The program has no use for its values, so it keeps each
    // value as the packet's text and writes it back unchanged, with the field's definition.
    Kept,
};

// One field of the table: its name, its type and, for text, its width in characters.
struct TFieldDef
{
    TFieldDef() = default;
    TFieldDef(QString FieldName, TFieldType FieldType, int FieldSize = 0)
        : Name(std::move(FieldName))
        , Type(FieldType)
        , Size(FieldSize)
    { }

    QString Name;
    TFieldType Type = TFieldType::String;
    int Size = 0; // width of a text field (> 0); ignored for the other types
    // Of a Kept field: its "fieldtype" in the packet and the FIELD element's other attributes
    // (SUBTYPE, WIDTH, DECIMALS, required, ...) as name and value, in the packet's order.
    QString PacketType;
    std::vector<std::pair<QString, QString>> PacketAttributes;

    bool operator==(const TFieldDef&) const = default;
};

// How the in-memory table (TDataTable) holds its records, and the rules for the values its
// fields take, shared by the table, its ordering (uTableOrdering.h) and its data packet
// (uDataPacket.h). Nothing outside those needs this namespace.
namespace TableCells {

// One value: null, an integer or a text (a String field's, or a Kept field's packet text).
using TCell = std::variant<std::monostate, qint32, QString>;

// One record: its cells in the order of the fields, and the table's bookkeeping.
struct TRecord
{
    std::vector<TCell> Cells;
    qint64 Seq = 0; // position in the table's own order
    quint64 Id = 0; // unique for the table's lifetime, to tell records apart
    int Mark = 0; // scratch for reordering
};
using TRecordPtr = std::unique_ptr<TRecord>;

// Reads decimal text as a 32-bit value; numbers from 2^31 to 2^32-1 give their bit pattern.
// False, and Result untouched, for other text. Inline: the data packet's reader runs it for
// every integer of a list.
inline bool ParseInteger(QStringView Text, qint32* Result)
{
    bool Ok = false;
    const qlonglong Number = Text.trimmed().toLongLong(&Ok, 10);
    if (!Ok || Number < std::numeric_limits<qint32>::min() || Number > std::numeric_limits<quint32>::max())
        return false;
    *Result = static_cast<qint32>(static_cast<quint32>(Number));
    return true;
}

// Text fit for a field of width Size: characters an XML file cannot hold are dropped and at
// most Size code points are kept, so a surrogate pair is never split. Returns Text itself
// (shared, no copy) when nothing has to change.
QString FitText(const QString& Text, int Size);

// Whether Name can be a field's name: field names end up as XML attribute names in every ROW.
bool IsXmlName(const QString& Name);

// The position of the field named Name in Fields, letter case ignored, or -1. Inline: every
// lookup of a field by name (a search, a value by name) runs it.
inline int FindField(const std::vector<TFieldDef>& Fields, const QString& Name)
{
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        if (Fields[I].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(I);
    }
    return -1;
}

} // namespace TableCells
