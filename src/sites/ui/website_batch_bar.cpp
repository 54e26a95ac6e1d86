#include "sites/ui/website_batch_bar.h"

#include <QHBoxLayout>

// Holds the select-all box until the batch actions are built into this bar.
WebsiteBatchBar::WebsiteBatchBar(WebsiteBatchContext context, QWidget *selectAllBox, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_selectAllBox(selectAllBox)
{
    setObjectName(QStringLiteral("websiteBatchBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 8, 15, 8);
    layout->setSpacing(20);
    if (m_selectAllBox)
        layout->addWidget(m_selectAllBox);
    layout->addStretch(1);
}

void WebsiteBatchBar::setTab(const QString &tap)
{
    if (m_selectAllBox)
        m_selectAllBox->setVisible(tap != u"task");
}
