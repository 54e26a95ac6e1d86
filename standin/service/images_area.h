#pragma once

#include <QList>
#include <QStringList>

class StandinService;

// The addresses of the images of the albums, in the albums' order and each album's images in
// the order they were added: those with one of the keywords among theirs when any are given and
// any has one, else all of them.
QStringList albumPictures(StandinService &service, const QList<qint64> &albumIds, const QStringList &keywords);
