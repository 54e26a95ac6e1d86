#pragma once

#include <QObject>
#include <QString>

// A start-up timing marker for the benchmarks, inert unless BRIVELLO_FIRST_PAINT is set: once
// the widget with the given object name has painted its first frame, it writes
// "first-paint-ns <steady clock in nanoseconds>" to standard output, and with the value "quit"
// it then quits the application.
class FirstPaintProbe final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstPaintProbe)

public:
    // Installs a probe watching objectName when the variable asks for one; otherwise nothing.
    static void installFromEnvironment(const QString &objectName);

    FirstPaintProbe(const QString &objectName, bool quitAfter, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    void report();

    QString m_objectName;
    bool m_quitAfter = false;
    bool m_seen = false;
};
