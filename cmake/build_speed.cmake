# What keeps the build quick: precompiled headers, and resources that compile to the same source
# in every checkout so that a fresh clone finds them in the compiler cache.

# Resources in rcc's first format, which records no file times: a fresh checkout gives every file
# a new time, and the generated source would differ from the cached one for that alone.
set(BRIVELLO_RCC_OPTIONS --format-version 1)

# Precompiled headers: the Qt, QCoro and standard headers nearly every file includes are parsed
# once per kind of target instead of once per file. The kinds: the stand-in (Qt alone), the
# ground floor and the logic folders (Qt and QCoro, no widgets), the widget folders, and the
# tests. Each kind is built once by its owner target and reused by the others of that kind
# (REUSE_FROM). A target sees only the headers of its kind, so a logic folder that reaches for a
# widget still fails to compile.
option(BRIVELLO_PCH "Precompile the common Qt and QCoro headers" OFF)

set(BRIVELLO_PCH_QT
  <QByteArray> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
  <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl>
  <algorithm> <functional> <memory> <optional>)
set(BRIVELLO_PCH_CORE ${BRIVELLO_PCH_QT} <QCoroTask>)
set(BRIVELLO_PCH_WIDGETS ${BRIVELLO_PCH_CORE}
  <QApplication> <QColor> <QEvent> <QHBoxLayout> <QIcon> <QLabel> <QMouseEvent> <QPainter> <QPushButton>
  <QScrollArea> <QStyle> <QToolButton> <QVBoxLayout> <QWidget>)
set(BRIVELLO_PCH_TESTS ${BRIVELLO_PCH_WIDGETS} <QSignalSpy> <QTest>)

# brivello_pch(<target> OWNS <QT|CORE|WIDGETS|TESTS>): the target builds the headers of that kind.
# brivello_pch(<target> FROM <owner>): the target reuses the owner's.
function(brivello_pch target mode what)
  if(NOT BRIVELLO_PCH)
    return()
  endif()
  if(mode STREQUAL "OWNS")
    target_precompile_headers(${target} PRIVATE ${BRIVELLO_PCH_${what}})
  else()
    target_precompile_headers(${target} REUSE_FROM ${what})
  endif()
endfunction()
