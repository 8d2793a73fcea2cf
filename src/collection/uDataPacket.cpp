// SPDX-License-Identifier: GPL-3.0-or-later
#include "uDataPacket.h"

#include "Error.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

using TableCells::FindField;
using TableCells::FitText;
using TableCells::IsXmlName;
using TableCells::ParseInteger;
using TableCells::TCell;
using TableCells::TRecord;
using TableCells::TRecordPtr;

namespace DataPacket {

// Integer and String map to the names Read accepts, "i4" and "string". A Kept field gives back the
// type name it was read with, so a field of a type this program does not handle is written under
// its own name again.
QString FieldTypeName(const TFieldDef& Field)
{
    switch (Field.Type) {
    case TFieldType::Integer:
        return QStringLiteral("i4");
    case TFieldType::String:
        return QStringLiteral("string");
    case TFieldType::Kept:
        break;
    }
    return Field.PacketType;
}

// Each record becomes one empty ROW element with one attribute per field, named after that field.
// A cell that holds neither a number nor a text writes no attribute, and Read leaves such a field
// empty. Records go out in the order given. Cells are taken by field position, so every record
// needs at least Fields.size() cells.
QByteArray Write(const std::vector<TFieldDef>& Fields, const std::vector<const TRecord*>& Records)
{
    QByteArray Packet;
    // This is only a size hint: for 100 records it is 100 * 96 + 512 = 10112 bytes, and the array
    // grows past it when needed.
    Packet.reserve(static_cast<qsizetype>(Records.size()) * 96 + 512);
    QXmlStreamWriter W(&Packet);
    W.writeStartDocument(QStringLiteral("1.0"), true);
    W.writeStartElement(QStringLiteral("DATAPACKET"));
    W.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    W.writeStartElement(QStringLiteral("METADATA"));
    W.writeStartElement(QStringLiteral("FIELDS"));
    for (const TFieldDef& F : Fields) {
        W.writeEmptyElement(QStringLiteral("FIELD"));
        W.writeAttribute(QStringLiteral("attrname"), F.Name);
        W.writeAttribute(QStringLiteral("fieldtype"), FieldTypeName(F));
        // WIDTH is written only for text fields, and Read requires it there as a positive number.
        if (F.Type == TFieldType::String)
            W.writeAttribute(QStringLiteral("WIDTH"), QString::number(F.Size));
        // Every attribute that Read kept for a Kept field is written again, so its definition
        // survives a load and save unchanged.
        for (const auto& [Name, Value] : F.PacketAttributes)
            W.writeAttribute(Name, Value);
    }
    W.writeEndElement(); // FIELDS
    W.writeEmptyElement(QStringLiteral("PARAMS"));
    W.writeEndElement(); // METADATA
    W.writeStartElement(QStringLiteral("ROWDATA"));
    for (const TRecord* R : Records) {
        W.writeEmptyElement(QStringLiteral("ROW"));
        for (std::size_t F = 0; F < Fields.size(); ++F) {
            const TCell& Cell = R->Cells[F];
            if (const qint32* I = std::get_if<qint32>(&Cell))
                W.writeAttribute(Fields[F].Name, QString::number(*I));
            else if (const QString* S = std::get_if<QString>(&Cell))
                W.writeAttribute(Fields[F].Name, *S);
        }
    }
    W.writeEndElement(); // ROWDATA
    W.writeEndElement(); // DATAPACKET
    W.writeEndDocument();
    // A failure anywhere in the writing is reported once here as an Error, and no partial packet
    // is returned.
    if (W.hasError())
        throw Error(QCoreApplication::translate("TDataPacket", "The table could not be written as a data packet."));
    return Packet;
}

// Fields and Rows are appended to, not cleared, so callers pass them empty. Every failure becomes
// an Error whose text carries the reader's line and column at the moment Fail is called.
void Read(const QByteArray& Packet, std::vector<TFieldDef>& Fields, std::vector<TRecordPtr>& Rows)
{
    QXmlStreamReader R(Packet);
    auto Fail = [&R](const QString& Why) {
        return Error(
            QCoreApplication::translate("TDataPacket", "The data packet cannot be read: %1 (line %2, column %3).")
                .arg(Why)
                .arg(R.lineNumber())
                .arg(R.columnNumber()));
    };

    // A blank packet gets a message of its own rather than the reader's generic one.
    if (Packet.trimmed().isEmpty())
        throw Fail(QCoreApplication::translate("TDataPacket", "the packet is empty"));
    if (!R.readNextStartElement())
        throw Fail(
            R.hasError() ? R.errorString() : QCoreApplication::translate("TDataPacket", "it holds no XML element"));
    if (R.name() != u"DATAPACKET")
        throw Fail(
            QCoreApplication::translate("TDataPacket", "the root element is <%1>, not <DATAPACKET>").arg(R.name()));

    // Only the first FIELDS inside METADATA is read; any later one is skipped. ROWDATA is accepted
    // only once this is set.
    bool HaveFields = false;
    auto ReadFields = [&] {
        while (R.readNextStartElement()) {
            if (R.name() != u"FIELD") {
                R.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes A = R.attributes();
            TFieldDef Def;
            Def.Name = A.value(QLatin1String("attrname")).toString();
            const QStringView Type = A.value(QLatin1String("fieldtype"));
            if (Def.Name.isEmpty())
                throw Fail(QCoreApplication::translate("TDataPacket", "a field has no name"));
            if (!IsXmlName(Def.Name))
                throw Fail(
                    QCoreApplication::translate("TDataPacket", "the field name \"%1\" cannot be used").arg(Def.Name));
            // The name is checked against the fields read so far, so the second of two equal names
            // is the one refused.
            if (FindField(Fields, Def.Name) >= 0)
                throw Fail(
                    QCoreApplication::translate("TDataPacket", "the field \"%1\" is defined twice").arg(Def.Name));
            if (Type == u"i4") {
                Def.Type = TFieldType::Integer;
            } else if (Type == u"string") {
                Def.Type = TFieldType::String;
                bool Ok = false;
                // A missing or non-numeric WIDTH leaves Ok false, and zero or a negative width is
                // refused as well.
                Def.Size = A.value(QLatin1String("WIDTH")).toInt(&Ok);
                if (!Ok || Def.Size <= 0)
                    throw Fail(QCoreApplication::translate("TDataPacket", "the text field \"%1\" has no valid WIDTH")
                                   .arg(Def.Name));
            } else if (Type.isEmpty()) {
                throw Fail(QCoreApplication::translate("TDataPacket", "the field \"%1\" has no type").arg(Def.Name));
            } else if (Type == u"nested") {
                // Its values are tables inside each row, which the rows here do not keep.
                throw Fail(QCoreApplication::translate(
                    "TDataPacket", "the field \"%1\" holds a nested table, which this program cannot keep")
                               .arg(Def.Name));
            } else {
                // Kept as the packet has it: the values as text, the definition whole.
                Def.Type = TFieldType::Kept;
                Def.PacketType = Type.toString();
                // Every other attribute is stored in the order read, WIDTH included if present, so
                // that Write can reproduce the definition.
                for (const QXmlStreamAttribute& Attribute : A) {
                    const QStringView Name = Attribute.qualifiedName();
                    if (Name != u"attrname" && Name != u"fieldtype")
                        Def.PacketAttributes.emplace_back(Name.toString(), Attribute.value().toString());
                }
            }
            Fields.push_back(Def);
            // Moving past the FIELD's end lets the loop continue with its next sibling, whatever
            // the FIELD contains.
            R.skipCurrentElement();
        }
        // When the reader has failed, this check is skipped so the reader's own error is reported
        // at the end instead.
        if (!R.hasError() && Fields.empty())
            throw Fail(QCoreApplication::translate("TDataPacket", "the packet defines no fields"));
    };

    auto ReadRows = [&] {
        const std::size_t Count = Fields.size();
        // Categories and marks repeat from row to row: such a text is shared, not copied.
        std::vector<std::optional<QString>> Previous(Count);
        while (R.readNextStartElement()) {
            if (R.name() != u"ROW") {
                R.skipCurrentElement();
                continue;
            }
            auto Record = std::make_unique<TRecord>();
            // A field without an attribute in this ROW keeps a default-constructed cell.
            Record->Cells.resize(Count);
            const QXmlStreamAttributes Attributes = R.attributes();
            // Guess is the field after the last one matched. For fields A, B, C and a row written
            // A, B, C, every attribute matches on the first try. An attribute out of order costs a
            // scan from field 0.
            std::size_t Guess = 0;
            for (const QXmlStreamAttribute& A : Attributes) {
                // Attributes mostly come in field order: try the next field first.
                const QStringView Name = A.qualifiedName();
                std::size_t F = Guess;
                if (F >= Count || Fields[F].Name != Name) {
                    F = 0;
                    while (F < Count && Fields[F].Name != Name)
                        ++F;
                    if (F == Count)
                        continue; // RowState and other attributes of no field
                }
                Guess = F + 1;
                const QStringView Value = A.value();
                if (Fields[F].Type != TFieldType::Integer) {
                    if (!Previous[F] || Value != *Previous[F]) {
                        // A Kept value comes back as it was read: the reader only gives
                        // characters an XML file can hold, and such a field has no width.
                        Previous[F] = Fields[F].Type == TFieldType::String ? FitText(Value.toString(), Fields[F].Size)
                                                                           : Value.toString();
                    }
                    Record->Cells[F] = *Previous[F];
                } else if (!Value.trimmed().isEmpty()) {
                    qint32 Number = 0;
                    if (!ParseInteger(Value, &Number))
                        throw Fail(QCoreApplication::translate(
                            "TDataPacket", "the value \"%1\" of the field \"%2\" in row %3 is not an integer")
                                       .arg(Value)
                                       .arg(Fields[F].Name)
                                       .arg(static_cast<qulonglong>(Rows.size() + 1)));
                    Record->Cells[F] = Number;
                }
            }
            Rows.push_back(std::move(Record));
            // Any child content of a ROW is skipped unread.
            R.skipCurrentElement();
        }
    };

    // The top-level children of DATAPACKET are read in document order. Several ROWDATA elements
    // all append to Rows, and elements with other names are skipped.
    while (R.readNextStartElement()) {
        if (R.name() == u"METADATA") {
            while (R.readNextStartElement()) {
                if (R.name() == u"FIELDS" && !HaveFields) {
                    ReadFields();
                    HaveFields = true;
                } else {
                    R.skipCurrentElement();
                }
            }
        } else if (R.name() == u"ROWDATA") {
            if (!HaveFields)
                throw Fail(QCoreApplication::translate("TDataPacket", "the rows come before the field definitions"));
            ReadRows();
        } else {
            R.skipCurrentElement();
        }
    }
    // When the reader has failed, its own error is thrown below instead of this one.
    if (!R.hasError() && !HaveFields)
        throw Fail(QCoreApplication::translate("TDataPacket", "the packet has no field definitions (METADATA/FIELDS)"));
    // Reading to the very end is what turns trailing content or a cut-off document into a reader
    // error.
    while (!R.hasError() && !R.atEnd())
        R.readNext(); // anything after the root element is an error
    if (R.hasError())
        throw Fail(R.errorString());
}

} // namespace DataPacket
