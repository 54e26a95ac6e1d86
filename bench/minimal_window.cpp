// The start-up baseline: a plain Qt Widgets window of the client's size that reports its first
// painted frame the way the client's start-up marker does ("first-paint-ns <steady clock>") and
// quits. With --idle-rss it stays up for a second after that frame, then prints its resident
// memory ("rss-kib <n>") and quits.
#include "bench_figures.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {
bool idleRss = false;

void report()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("first-paint-ns %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
    if (!idleRss) {
        QCoreApplication::quit();
        return;
    }
    QTimer::singleShot(1000, QCoreApplication::instance(), [] {
        std::printf("rss-kib %.0f\n", BenchFigures::residentKiB());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

class MinimalWindow final : public QWidget
{
public:
    MinimalWindow() { resize(1024, 750); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!m_painted) {
            m_painted = true;
            // As the client's marker: the first event handled once this frame is flushed.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
    }

    void customEvent(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            report();
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    idleRss = app.arguments().contains(QStringLiteral("--idle-rss"));
    MinimalWindow window;
    window.show();
    return app.exec();
}
