// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the command line: any bytes as arguments (split at zero bytes, the
// first being the program's path), read by TExeParams as MakeExeParams does, and the path
// helpers the named settings file and the start file go through. The lists must hold only
// trimmed, non-empty items, each name found by itself and with a leading "/", and the settings
// file must be the one the command line names.
// Expanded paths are full, clean and stay as they are when expanded again.
#include "FuzzSupport.h"
#include "uEXEParam.h"
#include "uINIFileForEXE.h"
#include "uPathUtils.h"

using Fuzz::Check;

namespace {

void CheckList(const TParamList& List)
{
    for (int I = 0; I < List.Count(); ++I) {
        const TParamItem& Item = List.Items(I);
        Check(!Item.Name().isEmpty() || !Item.Value().isEmpty(), "an empty parameter was kept");
        Check(Item.Name() == Item.Name().trimmed() && Item.Value() == Item.Value().trimmed(), "blanks kept");
        if (Item.Name().isEmpty())
            continue;
        Check(List.Find(Item.Name()) == &Item || Item.Name().front() == QLatin1Char('/')
                || Item.Name().front() == QLatin1Char('\\'),
            "a parameter is not found by its name, or its name is there twice");
        // The first item of a name wins; later ones of the same name may be kept only when
        // the name starts with a switch character (the list looks names up without it).
        const TParamItem* Found = List.Find(QLatin1Char('/') + Item.Name());
        Check(Found && Found->Name().compare(Item.Name(), Qt::CaseInsensitive) == 0,
            "a parameter is not found by its switch name");
    }
}

void CheckPath(const QString& Name)
{
    const QString Full = ExpandFileName(Name);
    Check(Full.startsWith(QLatin1Char('/')), "an expanded name is not a full path");
    Check(!Full.contains(QLatin1String("//")) && !Full.contains(QLatin1Char('\\')), "an expanded name is not clean");
    const QStringList Parts = Full.split(QLatin1Char('/'));
    Check(!Parts.contains(QLatin1String(".")) && !Parts.contains(QLatin1String("..")), "an expanded name keeps dots");
    Check(ExpandFileName(Full) == Full, "expanding twice changes the name");
    Check(Name.startsWith(RemoveExt(Name)), "removing the extension changed the name");
    const QString Bare = NameWithoutExt(Name);
    Check(
        !Bare.contains(QLatin1Char('/')) && !Bare.contains(QLatin1Char('\\')), "a name without extension has a folder");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    QStringList Arguments;
    for (const QByteArray& Argument : Fuzz::Bytes(Data, Size).split('\0'))
        Arguments.append(QString::fromLocal8Bit(Argument));
    auto Params = std::make_unique<TExeParams>(Arguments);
    Check(Params->ExeFileName() == Arguments.front(), "the program's path is not the first argument");
    CheckList(Params->PlainArgs());
    CheckList(Params->NamedValues());
    CheckList(Params->Switches());
    for (int I = 0; I < Params->PlainArgs().Count(); ++I)
        CheckPath(Params->PlainArgs().Items(I).Value());

    // The settings file named on the command line, or the one beside the program.
    const QString Named = Params->ParamValue(QStringLiteral("IniFileName"));
    const QString Expected = Named.isEmpty() ? RemoveExt(Params->ExeFileName()) + QStringLiteral(".ini") : Named;
    auto Previous = ReplaceExeParams(std::move(Params));
    Check(TIniFileForEXE::GetIniFileName() == Expected, "the settings file is not the one named");
    Check(TIniFileForEXE::GetSectionName() == NameWithoutExt(Expected), "the settings section");
    ReplaceExeParams(std::move(Previous));
    return 0;
}
