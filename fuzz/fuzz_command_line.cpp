// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the command line: any bytes as arguments (split at zero bytes, the
// first being the program's path), read by CommandLineArgs as makeCommandLineArgs does, and the path
// helpers the named settings file and the start file go through. The lists must hold only
// trimmed, non-empty items, each name found by itself and with a leading "/", and the settings
// file must be the one the command line names.
// Expanded paths are full, clean and stay as they are when expanded again.
#include "CommandLineArgs.h"
#include "FuzzSupport.h"
#include "PathUtils.h"
#include "SettingsFile.h"

using Fuzz::check;

namespace {

void checkList(const ArgumentList& list)
{
    for (int i = 0; i < list.count(); ++i) {
        const Argument& item = list.items(i);
        check(!item.name().isEmpty() || !item.value().isEmpty(), "an empty parameter was kept");
        check(item.name() == item.name().trimmed() && item.value() == item.value().trimmed(), "blanks kept");
        if (item.name().isEmpty())
            continue;
        check(list.find(item.name()) == &item || item.name().front() == QLatin1Char('/')
                || item.name().front() == QLatin1Char('\\'),
            "a parameter is not found by its name, or its name is there twice");
        // The first item of a name wins; later ones of the same name may be kept only when
        // the name starts with a switch character (the list looks names up without it).
        const Argument* found = list.find(QLatin1Char('/') + item.name());
        check(found && found->name().compare(item.name(), Qt::CaseInsensitive) == 0,
            "a parameter is not found by its switch name");
    }
}

void checkPath(const QString& name)
{
    const QString full = expandFileName(name);
    check(full.startsWith(QLatin1Char('/')), "an expanded name is not a full path");
    check(!full.contains(QLatin1String("//")) && !full.contains(QLatin1Char('\\')), "an expanded name is not clean");
    const QStringList parts = full.split(QLatin1Char('/'));
    check(!parts.contains(QLatin1String(".")) && !parts.contains(QLatin1String("..")), "an expanded name keeps dots");
    check(expandFileName(full) == full, "expanding twice changes the name");
    check(name.startsWith(removeExt(name)), "removing the extension changed the name");
    const QString bare = nameWithoutExt(name);
    check(
        !bare.contains(QLatin1Char('/')) && !bare.contains(QLatin1Char('\\')), "a name without extension has a folder");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringList arguments;
    for (const QByteArray& argument : Fuzz::bytes(data, size).split('\0'))
        arguments.append(QString::fromLocal8Bit(argument));
    auto params = std::make_unique<CommandLineArgs>(arguments);
    check(params->exeFileName() == arguments.front(), "the program's path is not the first argument");
    checkList(params->plainArgs());
    checkList(params->namedValues());
    checkList(params->switches());
    for (int i = 0; i < params->plainArgs().count(); ++i)
        checkPath(params->plainArgs().items(i).value());

    // The settings file named on the command line, or the one beside the program.
    const QString named = params->paramValue(QStringLiteral("IniFileName"));
    const QString expected = named.isEmpty() ? removeExt(params->exeFileName()) + QStringLiteral(".ini") : named;
    auto previous = replaceCommandLineArgs(std::move(params));
    const SettingsFile store;
    check(store.fileName() == expected, "the settings file is not the one named");
    check(store.sectionName() == nameWithoutExt(expected), "the settings section");
    replaceCommandLineArgs(std::move(previous));
    return 0;
}
