// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the editor grid's state files, "Grid.ini" and "Grid.Flt", which travel
// inside every archive: any bytes read as a layout and as a filter. Reading never fails; what
// it gives keeps the grid's rules (named, distinct columns, widths within range) and survives
// the way back: its text read again gives the same layout or filter. Values survive
// escaping.
#include "FuzzSupport.h"
#include "GridSettings.h"
#include "Text.h"

using Fuzz::check;

namespace {

void checkLayout(const GridLayout& layout)
{
    for (qsizetype i = 0; i < layout.columns.size(); ++i) {
        const GridColumn& column = layout.columns.at(i);
        check(!column.fieldName.isEmpty() && column.fieldName == column.fieldName.trimmed(), "a column's field name");
        check(column.width >= 0 && column.width <= GridSettings::MaxColumnWidth, "a column's width out of range");
        for (qsizetype j = 0; j < i; ++j)
            check(layout.columns.at(j).fieldName.compare(column.fieldName, Qt::CaseInsensitive) != 0,
                "a field shown in two columns");
    }
    check(layout.sortField == layout.sortField.trimmed(), "a sort field with blanks around it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text = Fuzz::bytes(data, size);

    const GridLayout layout = GridSettings::parseLayout(text);
    checkLayout(layout);
    check(GridSettings::parseLayout(GridSettings::layoutText(layout)) == layout, "a layout changed on the way back");

    const GridFilter filter = GridSettings::parseFilter(text);
    check(filter.hasWordCriterion || (filter.value.isEmpty() && filter.displayText.isEmpty()),
        "a filter without criterion keeps a value");
    check(GridSettings::parseFilter(GridSettings::filterText(filter)) == filter, "a filter changed on the way back");

    const QString value = QString::fromUtf8(text);
    check(GridSettings::unescapeValue(GridSettings::escapeValue(value)) == value, "a value changed by escaping");
    return 0;
}
