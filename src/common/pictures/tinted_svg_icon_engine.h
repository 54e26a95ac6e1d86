#pragma once

#include <QByteArray>
#include <QHash>
#include <QIconEngine>
#include <QPixmap>

// Draws one SVG in one colour at exactly the size asked for, on first use of that size and mode.
// An icon holding pixmaps drawn ahead at a row of fixed sizes keeps all of them (and the painter
// state each drew with) for the whole run, and smears every size between them when scaled.
class TintedSvgIconEngine final : public QIconEngine
{
public:
    // svg: the file with its colour already put in; opacity: the alpha of that colour.
    TintedSvgIconEngine(QByteArray svg, qreal opacity);

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    Q_DISABLE_COPY_MOVE(TintedSvgIconEngine)

    QByteArray m_svg;
    qreal m_opacity = 1;
    // By size and mode; only the sizes the screens ask for, so a handful per icon.
    QHash<quint64, QPixmap> m_pixmaps;
};
