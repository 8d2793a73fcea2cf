// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the list file's data packet, the XML that the cipher's plain text
// holds: DataPacket::Read on any bytes. A packet it cannot read may only raise Error. What it
// reads must keep the table's rules (named, distinct fields; text no wider than its field) and
// must survive the way back: written again and read again, it gives the same fields and
// cells, and writing that gives the same bytes.
#include "DataPacket.h"
#include "Error.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <vector>

using Fuzz::check;
using TableCells::Record;
using TableCells::RecordPtr;

namespace {

std::vector<const Record*> pointers(const std::vector<RecordPtr>& rows)
{
    std::vector<const Record*> result;
    result.reserve(rows.size());
    for (const RecordPtr& row : rows)
        result.push_back(row.get());
    return result;
}

qsizetype codePoints(const QString& text)
{
    return text.toUcs4().size();
}

void checkTable(const std::vector<FieldDef>& fields, const std::vector<RecordPtr>& rows)
{
    check(!fields.empty(), "a packet without fields was read");
    for (std::size_t f = 0; f < fields.size(); ++f) {
        check(TableCells::isXmlName(fields[f].name), "a field name that is no XML name");
        check(TableCells::findField(fields, fields[f].name) == int(f), "two fields of one name");
        check(fields[f].type != FieldType::String || fields[f].size > 0, "a text field without width");
    }
    for (const RecordPtr& row : rows) {
        check(row->cells.size() == fields.size(), "a row with a wrong number of cells");
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const TableCells::Cell& cell = row->cells[f];
            if (fields[f].type == FieldType::Integer) {
                check(!std::holds_alternative<QString>(cell), "text in an integer field");
            } else {
                check(!std::holds_alternative<qint32>(cell), "an integer in a text field");
                // A field of another packet type keeps its text as the packet has it.
                const QString* text = std::get_if<QString>(&cell);
                if (text && fields[f].type == FieldType::String)
                    check(codePoints(*text) <= fields[f].size, "text wider than its field");
            }
        }
    }
}

bool sameCells(const std::vector<RecordPtr>& a, const std::vector<RecordPtr>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i]->cells != b[i]->cells)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<FieldDef> fields;
    std::vector<RecordPtr> rows;
    try {
        DataPacket::read(Fuzz::bytes(data, size), fields, rows);
    } catch (const Error&) {
        return 0;
    }
    checkTable(fields, rows);

    const QByteArray written = DataPacket::write(fields, pointers(rows));
    std::vector<FieldDef> fieldsAgain;
    std::vector<RecordPtr> rowsAgain;
    try {
        DataPacket::read(written, fieldsAgain, rowsAgain);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        check(false, "a packet this program wrote cannot be read back");
    }
    check(fieldsAgain == fields, "the fields changed on the way back");
    check(sameCells(rowsAgain, rows), "the cells changed on the way back");
    check(DataPacket::write(fieldsAgain, pointers(rowsAgain)) == written, "writing again gives other bytes");
    return 0;
}
