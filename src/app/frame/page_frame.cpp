// Interim frame: header (back button, title, actions), body and bottom bar, until the side menu
// and title strip land.
#include "app/frame/page_frame.h"

#include "app/navigation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Takes over body, which must not be null: as a child it is destroyed with the frame. The layout
// has to exist before rebuild(), which fetches it and casts it to QVBoxLayout.
PageFrame::PageFrame(QWidget *body, PageFrameOptions options, QWidget *parent)
    : QWidget(parent), m_body(body), m_options(std::move(options))
{
    setObjectName(QStringLiteral("pageFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_body->setParent(this);
    rebuild();
}

PageFrame::~PageFrame() = default;

void PageFrame::setOptions(PageFrameOptions options)
{
    m_options = std::move(options);
    rebuild();
}

void PageFrame::setTitle(const QString &title)
{
    m_options.title = title;
    rebuild();
}

void PageFrame::rebuild()
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    delete m_header;
    // The pointer is cleared because a frame with neither title nor actions builds no new header.
    m_header = nullptr;
    if (!m_options.title.isEmpty() || !m_options.actions.isEmpty()) {
        m_header = new QWidget(this);
        m_header->setObjectName(QStringLiteral("pageHeader"));
        auto *row = new QHBoxLayout(m_header);
        // Checked only while building, so the back button reflects the route stack as it was at
        // the last rebuild.
        if (canCloseRoute() && !m_options.hideBackButton) {
            auto *back = new QPushButton(QStringLiteral("←"), m_header);
            back->setObjectName(QStringLiteral("backButton"));
            // Copied into the lambda, so the button does not depend on m_options at click time.
            const QJsonValue result = m_options.backResult;
            connect(back, &QPushButton::clicked, this, [result] { closeRoute(result); });
            row->addWidget(back);
        }
        auto *title = new QLabel(m_options.title, m_header);
        title->setObjectName(QStringLiteral("pageTitle"));
        // Markup in a title is shown as typed.
        title->setTextFormat(Qt::PlainText);
        row->addWidget(title, 1);
        for (QWidget *action : std::as_const(m_options.actions))
            row->addWidget(action);
        // Index 0 keeps a rebuilt header above the body, which is already in the layout by then.
        layout->insertWidget(0, m_header);
    }
    if (layout->indexOf(m_body) < 0)
        layout->addWidget(m_body, 1);
    layout->setContentsMargins(m_options.bodyPadding.value_or(QMargins()));
    // A title change rebuilds with the same bar; without the comparison, the bar still in use
    // would be deleted.
    if (m_options.bottomBar && m_options.bottomBar != m_bottomBar) {
        delete m_bottomBar;
        m_bottomBar = m_options.bottomBar;
        layout->addWidget(m_bottomBar);
    }
}
