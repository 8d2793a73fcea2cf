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
enum class FieldType {
    Integer, // 32-bit signed integer ("i4" in the data packet)
    String, // text of at most Size characters (Unicode code points)
    // A field of another type of the data packet ("boolean", "i2", "i8", "r8", "date",
    // "dateTime", "bin.hex", ...). The program has no use for its values, so it keeps each
    // value as the packet's text and writes it back unchanged, with the field's definition.
    Kept,
};

// One field of the table: its name, its type and, for text, its width in characters.
struct FieldDef
{
    FieldDef() = default;
    FieldDef(QString fieldName, FieldType fieldType, int fieldSize = 0)
        : name(std::move(fieldName))
        , type(fieldType)
        , size(fieldSize)
    { }

    QString name;
    FieldType type = FieldType::String;
    int size = 0; // width of a text field (> 0); ignored for the other types
    // Of a Kept field: its "fieldtype" in the packet and the FIELD element's other attributes
    // (SUBTYPE, WIDTH, DECIMALS, required, ...) as name and value, in the packet's order.
    QString packetType;
    std::vector<std::pair<QString, QString>> packetAttributes;

    bool operator==(const FieldDef&) const = default;
};

// How the in-memory table (DataTable) holds its records, and the rules for the values its
// fields take, shared by the table, its ordering (uTableOrdering.h) and its data packet
// (uDataPacket.h). Nothing outside those needs this namespace.
namespace TableCells {

// One value: null, an integer or a text (a String field's, or a Kept field's packet text).
using Cell = std::variant<std::monostate, qint32, QString>;

// One record: its cells in the order of the fields, and the table's bookkeeping.
struct Record
{
    std::vector<Cell> cells;
    qint64 seq = 0; // position in the table's own order
    quint64 id = 0; // unique for the table's lifetime, to tell records apart
    int mark = 0; // scratch for reordering
};
using RecordPtr = std::unique_ptr<Record>;

// Reads decimal text as a 32-bit value; numbers from 2^31 to 2^32-1 give their bit pattern.
// False, and result untouched, for other text. Inline: the data packet's reader runs it for
// every integer of a list.
inline bool parseInteger(QStringView text, qint32* result)
{
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<quint32>::max())
        return false;
    *result = static_cast<qint32>(static_cast<quint32>(number));
    return true;
}

// text fit for a field of width size: characters an XML file cannot hold are dropped and at
// most size code points are kept, so a surrogate pair is never split. Returns text itself
// (shared, no copy) when nothing has to change.
QString fitText(const QString& text, int size);

// Whether name can be a field's name: field names end up as XML attribute names in every ROW.
bool isXmlName(const QString& name);

// The position of the field named name in fields, letter case ignored, or -1. Inline: every
// lookup of a field by name (a search, a value by name) runs it.
inline int findField(const std::vector<FieldDef>& fields, const QString& name)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace TableCells
