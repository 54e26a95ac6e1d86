#pragma once

#include <QList>
#include <QStringList>

class StandinService;

// The snippets of these code groups, in the order the code list shows them (those marked to go
// first ahead of the others), for the article bodies they are inserted into.
QStringList codeSnippetsOfGroups(StandinService &service, const QList<qint64> &gids);
