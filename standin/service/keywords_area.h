#pragma once

#include <QStringList>

class StandinService;

// The words of every keyword of the local keyword libraries, in the libraries' order: each
// keyword's name split at every "|" and "｜" (a keyword names a group of synonyms), blank parts
// left out and none repeated.
QStringList localKeywordWords(StandinService &service);
