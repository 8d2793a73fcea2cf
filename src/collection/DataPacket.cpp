// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataPacket.h"

#include "Error.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

using TableCells::Cell;
using TableCells::findField;
using TableCells::fitText;
using TableCells::isXmlName;
using TableCells::parseInteger;
using TableCells::Record;
using TableCells::RecordPtr;

namespace DataPacket {

QString fieldTypeName(const FieldDef& field)
{
    switch (field.type) {
    case FieldType::Integer:
        return QStringLiteral("i4");
    case FieldType::String:
        return QStringLiteral("string");
    case FieldType::Kept:
        break;
    }
    return field.packetType;
}

// Writes the fields, then one ROW per record in the vector's order. Every record must hold at
// least as many cells as there are fields, since cell f is read for each field f.
QByteArray write(const std::vector<FieldDef>& fields, const std::vector<const Record*>& records)
{
    QByteArray packet;
    // The reserve is only a size guess of 96 bytes a row plus 512 for the header. A larger packet
    // just makes the array grow.
    packet.reserve(static_cast<qsizetype>(records.size()) * 96 + 512);
    QXmlStreamWriter w(&packet);
    // The second argument writes standalone="yes" into the XML declaration.
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const FieldDef& f : fields) {
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), f.name);
        w.writeAttribute(QStringLiteral("fieldtype"), fieldTypeName(f));
        // Only text fields get a WIDTH here. A Kept field gets back the attributes it was read
        // with, from the loop below, in their original order after attrname and fieldtype.
        if (f.type == FieldType::String)
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.size));
        for (const auto& [name, value] : f.packetAttributes)
            w.writeAttribute(name, value);
    }
    w.writeEndElement(); // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const Record* r : records) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const Cell& cell = r->cells[f];
            // A null cell (std::monostate) matches neither branch and writes no attribute, which
            // read() turns back into a null cell. An empty text still writes the attribute with an
            // empty value.
            if (const qint32* i = std::get_if<qint32>(&cell))
                w.writeAttribute(fields[f].name, QString::number(*i));
            else if (const QString* s = std::get_if<QString>(&cell))
                w.writeAttribute(fields[f].name, *s);
        }
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    w.writeEndDocument();
    // The writer records failures instead of throwing, so this one check after the whole document
    // covers every write above.
    if (w.hasError())
        throw Error(QCoreApplication::translate("DataPacket", "The table could not be written as a data packet."));
    return packet;
}

void read(const QByteArray& packet, std::vector<FieldDef>& fields, std::vector<RecordPtr>& rows)
{
    QXmlStreamReader reader(packet);
    // fail builds the Error at the reader's current position. Each caller throws it, so the line
    // and column are where the fault was seen.
    auto fail = [&reader](const QString& why) {
        return Error(
            QCoreApplication::translate("DataPacket", "The data packet cannot be read: %1 (line %2, column %3).")
                .arg(why)
                .arg(reader.lineNumber())
                .arg(reader.columnNumber()));
    };

    // Input of only whitespace gets its own message instead of the reader's premature-end error.
    if (packet.trimmed().isEmpty())
        throw fail(QCoreApplication::translate("DataPacket", "the packet is empty"));
    if (!reader.readNextStartElement())
        throw fail(reader.hasError() ? reader.errorString()
                                     : QCoreApplication::translate("DataPacket", "it holds no XML element"));
    if (reader.name() != u"DATAPACKET")
        throw fail(
            QCoreApplication::translate("DataPacket", "the root element is <%1>, not <DATAPACKET>").arg(reader.name()));

    // Only the first FIELDS inside METADATA is read. A later one is skipped, so the field list
    // cannot be defined twice.
    bool haveFields = false;
    auto readFields = [&] {
        while (reader.readNextStartElement()) {
            if (reader.name() != u"FIELD") {
                reader.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = reader.attributes();
            FieldDef def;
            def.name = a.value(QLatin1String("attrname")).toString();
            const QStringView type = a.value(QLatin1String("fieldtype"));
            if (def.name.isEmpty())
                throw fail(QCoreApplication::translate("DataPacket", "a field has no name"));
            if (!isXmlName(def.name))
                throw fail(
                    QCoreApplication::translate("DataPacket", "the field name \"%1\" cannot be used").arg(def.name));
            // The search covers only the fields read so far, so the second FIELD with a given name
            // fails, e.g. two FIELDs named "Word".
            if (findField(fields, def.name) >= 0)
                throw fail(
                    QCoreApplication::translate("DataPacket", "the field \"%1\" is defined twice").arg(def.name));
            if (type == u"i4") {
                def.type = FieldType::Integer;
            } else if (type == u"string") {
                def.type = FieldType::String;
                bool ok = false;
                // A missing or non-numeric WIDTH leaves ok false, and a WIDTH of "0" or "-5" fails
                // the size test. Each String field read therefore has a positive width.
                def.size = a.value(QLatin1String("WIDTH")).toInt(&ok);
                if (!ok || def.size <= 0)
                    throw fail(QCoreApplication::translate("DataPacket", "the text field \"%1\" has no valid WIDTH")
                                   .arg(def.name));
            } else if (type.isEmpty()) {
                throw fail(QCoreApplication::translate("DataPacket", "the field \"%1\" has no type").arg(def.name));
            } else if (type == u"nested") {
                // Its values are tables inside each row, which the rows here do not keep.
                throw fail(QCoreApplication::translate(
                    "DataPacket", "the field \"%1\" holds a nested table, which this program cannot keep")
                               .arg(def.name));
            } else {
                // Kept as the packet has it: the values as text, the definition whole.
                def.type = FieldType::Kept;
                def.packetType = type.toString();
                // Every attribute except attrname and fieldtype is kept, so write() gives back,
                // for instance, a SUBTYPE exactly as it was found.
                for (const QXmlStreamAttribute& attribute : a) {
                    const QStringView name = attribute.qualifiedName();
                    if (name != u"attrname" && name != u"fieldtype")
                        def.packetAttributes.emplace_back(name.toString(), attribute.value().toString());
                }
            }
            fields.push_back(def);
            // Moves past the end of this FIELD and anything nested in it, so the next loop step
            // finds the next sibling.
            reader.skipCurrentElement();
        }
        // When the reader stopped on malformed XML, the field list may be empty for that reason.
        // The final error check then reports the XML fault instead.
        if (!reader.hasError() && fields.empty())
            throw fail(QCoreApplication::translate("DataPacket", "the packet defines no fields"));
    };

    auto readRows = [&] {
        const std::size_t count = fields.size();
        // Categories and marks repeat from row to row: such a text is shared, not copied.
        std::vector<std::optional<QString>> previous(count);
        while (reader.readNextStartElement()) {
            if (reader.name() != u"ROW") {
                reader.skipCurrentElement();
                continue;
            }
            auto record = std::make_unique<Record>();
            // Each record gets one cell per field, all null until an attribute fills them. A field
            // that a ROW leaves out stays null.
            record->cells.resize(count);
            const QXmlStreamAttributes attributes = reader.attributes();
            // guess is the field right after the last one matched. With fields RowID and Word and
            // a row written as RowID="2" Word="cat", both attributes match without a search.
            std::size_t guess = 0;
            for (const QXmlStreamAttribute& a : attributes) {
                // Attributes mostly come in field order: try the next field first.
                const QStringView name = a.qualifiedName();
                std::size_t f = guess;
                if (f >= count || fields[f].name != name) {
                    f = 0;
                    while (f < count && fields[f].name != name)
                        ++f;
                    if (f == count)
                        continue; // RowState and other attributes of no field
                }
                guess = f + 1;
                const QStringView value = a.value();
                if (fields[f].type != FieldType::Integer) {
                    if (!previous[f] || value != *previous[f]) {
                        // A Kept value comes back as it was read: the reader only gives
                        // characters an XML file can hold, and such a field has no width.
                        previous[f] = fields[f].type == FieldType::String ? fitText(value.toString(), fields[f].size)
                                                                          : value.toString();
                    }
                    record->cells[f] = *previous[f];
                } else if (!value.trimmed().isEmpty()) {
                    qint32 number = 0;
                    // The row number in the message counts the rows already read plus this one,
                    // starting at 1.
                    if (!parseInteger(value, &number))
                        throw fail(QCoreApplication::translate(
                            "DataPacket", "the value \"%1\" of the field \"%2\" in row %3 is not an integer")
                                       .arg(value)
                                       .arg(fields[f].name)
                                       .arg(static_cast<qulonglong>(rows.size() + 1)));
                    record->cells[f] = number;
                }
            }
            rows.push_back(std::move(record));
            reader.skipCurrentElement();
        }
    };

    // Walks the root's children in document order. METADATA must come before ROWDATA, each ROWDATA
    // appends its rows in turn, and every other element is skipped whole.
    while (reader.readNextStartElement()) {
        if (reader.name() == u"METADATA") {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"FIELDS" && !haveFields) {
                    readFields();
                    haveFields = true;
                } else {
                    reader.skipCurrentElement();
                }
            }
        } else if (reader.name() == u"ROWDATA") {
            // Without fields the ROW attributes cannot be mapped to columns, so this order is
            // required instead of buffering rows.
            if (!haveFields)
                throw fail(QCoreApplication::translate("DataPacket", "the rows come before the field definitions"));
            readRows();
        } else {
            reader.skipCurrentElement();
        }
    }
    if (!reader.hasError() && !haveFields)
        throw fail(QCoreApplication::translate("DataPacket", "the packet has no field definitions (METADATA/FIELDS)"));
    // Reading on to the end makes the reader check what follows the root, such as a second root
    // element or unbalanced tags, so such input is rejected.
    while (!reader.hasError() && !reader.atEnd())
        reader.readNext(); // anything after the root element is an error
    if (reader.hasError())
        throw fail(reader.errorString());
}

} // namespace DataPacket
