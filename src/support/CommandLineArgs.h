// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OwningList.h"

#include <QString>
#include <QStringList>

#include <memory>

// One command-line parameter: a name and a value, both kept trimmed of blanks. A plain
// argument has an empty name, a bare switch an empty value.
class Argument
{
public:
    Argument(const QString& name, const QString& value);

    const QString& name() const { return m_name; }
    const QString& value() const { return m_value; }

private:
    QString m_name;
    QString m_value;
};

// The parameters of one kind in the order they came; owns its items. The first parameter of a
// name wins: later ones of the same name (in any letter case) are dropped.
class ArgumentList : public OwningList<Argument>
{
public:
    // Trims both texts; adds nothing when both are empty or when the (non-empty) name is
    // already present. Parameters with an empty name are always added.
    void add(const QString& name, const QString& value);

    // The first item whose name equals name without regard to letter case, or nullptr. name is
    // trimmed and one leading "/" or "\" is dropped, so "/IniFileName" finds "IniFileName".
    const Argument* find(const QString& name) const;

    const Argument& items(int index) const;
};

// The program's command line sorted into plain arguments, named values (name=value) and bare
// switches. An argument starting with "/" or "\" is a switch; the first "=" after the name's
// first character splits a name from its value.
class CommandLineArgs
{
public:
    // arguments holds the program path first, then the arguments as the system handed them
    // over (quotes already removed). An empty list gives an empty program path.
    explicit CommandLineArgs(const QStringList& arguments);

    // Files one argument into one of the three lists.
    void parseArgument(const QString& argument);

    // The program's own full path.
    const QString& exeFileName() const { return m_exeFileName; }

    // The value of the named value name (found as ArgumentList::find does), or the empty text.
    QString paramValue(const QString& name) const;

    const ArgumentList& plainArgs() const { return m_plainArgs; }
    const ArgumentList& namedValues() const { return m_namedValues; }
    const ArgumentList& switches() const { return m_switches; }

private:
    ArgumentList m_plainArgs;
    ArgumentList m_namedValues;
    ArgumentList m_switches;
    QString m_exeFileName;
};

// The program-wide parameters. Made by the program entry with makeCommandLineArgs before any window;
// when nothing has made them yet, the first use makes them from the running process (the Qt
// application's arguments, if there is an application object).
CommandLineArgs& commandLineArgs();

// Makes the program-wide parameters from main's argc/argv. The program path is the running
// executable's real full path (argv[0] may be a bare name found on the search path).
void makeCommandLineArgs(int argc, char* argv[]);

// Puts params in place of the program-wide parameters and returns the previous ones (nullptr
// when none had been made), so tests can set a command line and restore the old one.
std::unique_ptr<CommandLineArgs> replaceCommandLineArgs(std::unique_ptr<CommandLineArgs> params);
