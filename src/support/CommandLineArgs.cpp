// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineArgs.h"

#include "Error.h"
#include "ProgramFolder.h"

#include <QCoreApplication>

namespace {

// The program-wide parameters live in a function-local static, so they are made on first use
// rather than at static initialization; commandLineArgs, makeCommandLineArgs and
// replaceCommandLineArgs all reach them only through this function.
std::unique_ptr<CommandLineArgs>& programParams()
{
    static std::unique_ptr<CommandLineArgs> params;
    return params;
}

// Both slash forms mark a switch, whether at the start of a parsed argument or of a name handed to
// find.
bool isSwitchChar(QChar ch)
{
    return ch == QLatin1Char('/') || ch == QLatin1Char('\\');
}

} // namespace

Argument::Argument(const QString& name, const QString& value)
    : m_name(name.trimmed())
    , m_value(value.trimmed())
{ }

void ArgumentList::add(const QString& name, const QString& value)
{
    // The Argument constructor trims both texts, so the checks below see trimmed values: a name "
    // " with an empty value adds nothing.
    auto item = std::make_unique<Argument>(name, value);
    if (item->name().isEmpty() && item->value().isEmpty())
        return;
    // A name already present in any letter case is dropped, so "/Lang=en /lang=de" keeps "en";
    // empty names skip this check, so every plain argument is kept, repeats included.
    if (!item->name().isEmpty() && find(item->name()))
        return;
    append(std::move(item));
}

const Argument* ArgumentList::find(const QString& name) const
{
    QString wanted = name.trimmed();
    // Only one leading switch sign is removed: "//x" looks for a name "/x".
    if (!wanted.isEmpty() && isSwitchChar(wanted.front()))
        wanted.remove(0, 1);
    for (const auto& item : m_list)
        if (item->name().compare(wanted, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

const Argument& ArgumentList::items(int index) const
{
    // An index of -1 or count() throws AssertionError instead of reading past the list.
    TUMBALO_ASSERT(index >= 0 && index < count(), QStringLiteral("List index out of bounds (%1)").arg(index));
    return *m_list[static_cast<std::size_t>(index)];
}

CommandLineArgs::CommandLineArgs(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return;
    // The first entry is the program path and is never parsed as an argument.
    m_exeFileName = arguments.front();
    for (qsizetype index = 1; index < arguments.size(); ++index)
        parseArgument(arguments.at(index));
}

void CommandLineArgs::parseArgument(const QString& argument)
{
    const bool isSwitch = !argument.isEmpty() && isSwitchChar(argument.front());
    const qsizetype nameStart = isSwitch ? 1 : 0;
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    // A value needs an "=" after the name's first character: "=x" is a plain argument and
    // "/=x" a switch named "=x".
    const bool hasValue = equals > nameStart;

    // Example: "/Ini=a.ini" gives isSwitch true, nameStart 1 and equals 4, which is greater than
    // 1, so it becomes the named value "Ini" with "a.ini"; "/Quiet" is a bare switch; "notes.txt"
    // is a plain argument.
    if (!hasValue && !isSwitch)
        m_plainArgs.add(QString(), argument);
    else if (!hasValue)
        m_switches.add(argument.mid(nameStart), QString());
    else
        m_namedValues.add(argument.mid(nameStart, equals - nameStart), argument.mid(equals + 1));
}

QString CommandLineArgs::paramValue(const QString& name) const
{
    const Argument* item = m_namedValues.find(name);
    return item ? item->value() : QString();
}

CommandLineArgs& commandLineArgs()
{
    auto& params = programParams();
    if (!params) {
        QStringList arguments;
        // Without an application object there is nothing to read, and only the program path is
        // kept.
        if (QCoreApplication::instance())
            arguments = QCoreApplication::arguments();
        if (arguments.isEmpty())
            arguments.append(QString());
        // The first entry is replaced by programPath whatever Qt reported, as makeCommandLineArgs
        // does.
        arguments[0] = programPath();
        params = std::make_unique<CommandLineArgs>(arguments);
    }
    return *params;
}

void makeCommandLineArgs(int argc, char* argv[])
{
    QStringList arguments { programPath() };
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    // Replaces any parameters already made, including ones an earlier call to commandLineArgs
    // built from the process.
    programParams() = std::make_unique<CommandLineArgs>(arguments);
}

std::unique_ptr<CommandLineArgs> replaceCommandLineArgs(std::unique_ptr<CommandLineArgs> params)
{
    // The swap hands back the previous parameters, nullptr if none were made; putting nullptr in
    // place makes the next commandLineArgs call rebuild them from the process.
    std::swap(programParams(), params);
    return params;
}
