# SPDX-License-Identifier: GPL-3.0-or-later
# Precompiled headers: the Qt, standard library and GoogleTest headers that nearly every file
# of a target reads are parsed once per target instead of once per file.
#
#   tumbalo_precompile(TARGET [GUI] [WIDGETS] [TESTS] [REUSE_FROM OTHER])
#
# GUI adds Qt Gui's image and colour classes, WIDGETS the common widgets, TESTS GoogleTest and
# Qt Test. REUSE_FROM takes another target's precompiled header as it is; GCC accepts it only
# when both were compiled with the same Qt modules, so reuse is limited to such targets.
# -DTUMBALO_PCH=OFF builds without them (a check that every file includes what it uses).
option(TUMBALO_PCH "Precompile the headers most files read" ON)

set(TUMBALO_PCH_CORE
  <algorithm> <functional> <memory> <optional> <string> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString>
  <QStringList> <QVariant>)
set(TUMBALO_PCH_GUI <QColor> <QImage>)
set(TUMBALO_PCH_WIDGETS
  <QAbstractItemModel> <QApplication> <QComboBox> <QLabel> <QLineEdit> <QMessageBox>
  <QPushButton> <QSortFilterProxyModel> <QTableView> <QWidget>)
set(TUMBALO_PCH_TESTS <gmock/gmock.h> <gtest/gtest.h> <QSignalSpy> <QTemporaryDir> <QTest>)

function(tumbalo_precompile Target)
  if(NOT TUMBALO_PCH)
    return()
  endif()
  cmake_parse_arguments(P "GUI;WIDGETS;TESTS" "REUSE_FROM" "" ${ARGN})
  if(P_REUSE_FROM)
    target_precompile_headers(${Target} REUSE_FROM ${P_REUSE_FROM})
    return()
  endif()
  set(headers ${TUMBALO_PCH_CORE})
  if(P_GUI OR P_WIDGETS)
    list(APPEND headers ${TUMBALO_PCH_GUI})
  endif()
  if(P_WIDGETS)
    list(APPEND headers ${TUMBALO_PCH_WIDGETS})
  endif()
  if(P_TESTS)
    list(APPEND headers ${TUMBALO_PCH_TESTS})
  endif()
  # C++ only: the Wayland protocol code generated for the play library is C.
  list(TRANSFORM headers REPLACE ">$" "$<ANGLE-R>")
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${Target} PRIVATE ${headers})
endfunction()
