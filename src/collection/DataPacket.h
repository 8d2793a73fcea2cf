// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TableCells.h"

#include <QByteArray>

#include <vector>

// The XML data packet that stores the in-memory table (DataTable) in the list file. Written,
// in UTF-8:
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//     <FIELD attrname="RowID" fieldtype="i4"/><FIELD attrname="Word" fieldtype="string" WIDTH="50"/>...
//   </FIELDS><PARAMS/></METADATA><ROWDATA><ROW RowID="2" Word="cat"/>...</ROWDATA></DATAPACKET>
// with one ROW attribute per non-null value (an empty text is written as ""). Reading takes
// the fields from the packet, ignores elements and ROW attributes it does not know, reads an
// empty integer attribute as null and cuts over-long text to the field's width. A field of
// another type ("boolean", "r8", "dateTime", ...) is kept (FieldType::Kept): its values as
// the packet's text and its FIELD attributes, which writing gives back unchanged. Only a
// nested table is refused, since its rows would be lost.
namespace DataPacket {

// The field's "fieldtype" in the packet: "i4", "string", or a Kept field's own.
QString fieldTypeName(const FieldDef& field);

// The packet of fields and records, in the order given.
QByteArray write(const std::vector<FieldDef>& fields, const std::vector<const TableCells::Record*>& records);

// Fills fields and rows (both empty on entry) from packet; the records' cells only. A packet
// it cannot read raises Error naming the fault, its line and its column.
void read(const QByteArray& packet, std::vector<FieldDef>& fields, std::vector<TableCells::RecordPtr>& rows);

} // namespace DataPacket
