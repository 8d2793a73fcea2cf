// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the list file's data packet, the XML that the cipher's plain text
// holds: DataPacket::Read on any bytes. A packet it cannot read may only raise Error. What it
// reads must keep the table's rules (named, distinct fields; text no wider than its field) and
// must survive the way back: written again and read again, it gives the same fields and
// cells, and writing that gives the same bytes.
#include "Error.h"
#include "FuzzSupport.h"
#include "uDataPacket.h"

#include <cstdint>
#include <vector>

using Fuzz::Check;
using TableCells::TRecord;
using TableCells::TRecordPtr;

namespace {

std::vector<const TRecord*> Pointers(const std::vector<TRecordPtr>& Rows)
{
    std::vector<const TRecord*> Result;
    Result.reserve(Rows.size());
    for (const TRecordPtr& Row : Rows)
        Result.push_back(Row.get());
    return Result;
}

qsizetype CodePoints(const QString& Text)
{
    return Text.toUcs4().size();
}

void CheckTable(const std::vector<TFieldDef>& Fields, const std::vector<TRecordPtr>& Rows)
{
    Check(!Fields.empty(), "a packet without fields was read");
    for (std::size_t F = 0; F < Fields.size(); ++F) {
        Check(TableCells::IsXmlName(Fields[F].Name), "a field name that is no XML name");
        Check(TableCells::FindField(Fields, Fields[F].Name) == int(F), "two fields of one name");
        Check(Fields[F].Type != TFieldType::String || Fields[F].Size > 0, "a text field without width");
    }
    for (const TRecordPtr& Row : Rows) {
        Check(Row->Cells.size() == Fields.size(), "a row with a wrong number of cells");
        for (std::size_t F = 0; F < Fields.size(); ++F) {
            const TableCells::TCell& Cell = Row->Cells[F];
            if (Fields[F].Type == TFieldType::Integer) {
                Check(!std::holds_alternative<QString>(Cell), "text in an integer field");
            } else {
                Check(!std::holds_alternative<qint32>(Cell), "an integer in a text field");
                // A field of another packet type keeps its text as the packet has it.
                const QString* Text = std::get_if<QString>(&Cell);
                if (Text && Fields[F].Type == TFieldType::String)
                    Check(CodePoints(*Text) <= Fields[F].Size, "text wider than its field");
            }
        }
    }
}

bool SameCells(const std::vector<TRecordPtr>& A, const std::vector<TRecordPtr>& B)
{
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (A[I]->Cells != B[I]->Cells)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    std::vector<TFieldDef> Fields;
    std::vector<TRecordPtr> Rows;
    try {
        DataPacket::Read(Fuzz::Bytes(Data, Size), Fields, Rows);
    } catch (const Error&) {
        return 0;
    }
    CheckTable(Fields, Rows);

    const QByteArray Written = DataPacket::Write(Fields, Pointers(Rows));
    std::vector<TFieldDef> FieldsAgain;
    std::vector<TRecordPtr> RowsAgain;
    try {
        DataPacket::Read(Written, FieldsAgain, RowsAgain);
    } catch (const Error& E) {
        std::fprintf(stderr, "%s\n", E.what());
        Check(false, "a packet this program wrote cannot be read back");
    }
    Check(FieldsAgain == Fields, "the fields changed on the way back");
    Check(SameCells(RowsAgain, Rows), "the cells changed on the way back");
    Check(DataPacket::Write(FieldsAgain, Pointers(RowsAgain)) == Written, "writing again gives other bytes");
    return 0;
}
