// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the editor grid's state files, "Grid.ini" and "Grid.Flt", which travel
// inside every archive: any bytes read as a layout and as a filter. Reading never fails; what
// it gives keeps the grid's rules (named, distinct columns, widths within range) and survives
// the way back: its text read again gives the same layout or filter. Values survive
// escaping.
#include "FuzzSupport.h"
#include "uGridSettings.h"
#include "uText.h"

using Fuzz::Check;

namespace {

void CheckLayout(const TGridLayout& Layout)
{
    for (qsizetype I = 0; I < Layout.Columns.size(); ++I) {
        const TGridColumn& Column = Layout.Columns.at(I);
        Check(!Column.FieldName.isEmpty() && Column.FieldName == Column.FieldName.trimmed(), "a column's field name");
        Check(Column.Width >= 0 && Column.Width <= TGridSettings::MaxColumnWidth, "a column's width out of range");
        for (qsizetype J = 0; J < I; ++J)
            Check(Layout.Columns.at(J).FieldName.compare(Column.FieldName, Qt::CaseInsensitive) != 0,
                "a field shown in two columns");
    }
    Check(Layout.SortField == Layout.SortField.trimmed(), "a sort field with blanks around it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Text = Fuzz::Bytes(Data, Size);

    const TGridLayout Layout = TGridSettings::ParseLayout(Text);
    CheckLayout(Layout);
    Check(TGridSettings::ParseLayout(TGridSettings::LayoutText(Layout)) == Layout, "a layout changed on the way back");

    const TGridFilter Filter = TGridSettings::ParseFilter(Text);
    Check(Filter.HasWordCriterion || (Filter.Value.isEmpty() && Filter.DisplayText.isEmpty()),
        "a filter without criterion keeps a value");
    Check(TGridSettings::ParseFilter(TGridSettings::FilterText(Filter)) == Filter, "a filter changed on the way back");

    const QString Value = QString::fromUtf8(Text);
    Check(TGridSettings::UnescapeValue(TGridSettings::EscapeValue(Value)) == Value, "a value changed by escaping");
    return 0;
}
