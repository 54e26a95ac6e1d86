#pragma once

#include <QJsonObject>
#include <QWidget>

#include <functional>

class QCheckBox;

// A server of the install screen: a check box, the alias (or address), the address with its
// port, cores and memory. The border takes the accent colour while ticked. The box reports a
// change; a tap elsewhere on the tile opens the server's sites.
class ServerTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerTile)

public:
    ServerTile(const QJsonObject &host, std::function<void(bool checked)> onCheck, std::function<void()> onTap,
               QWidget *parent = nullptr);

    qint64 hostId() const { return m_hostId; }
    QCheckBox *box() const { return m_box; }
    void setTicked(bool ticked);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qint64 m_hostId = 0;
    QCheckBox *m_box = nullptr;
    std::function<void()> m_onTap;
};
