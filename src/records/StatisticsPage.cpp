/*
 * Builds the statistics page: a header row with the statistic choice, the show button and the
 * depth box, and the chart below it. showResult runs the chosen statistic against the context's
 * database at the clock's current time and hands the bars to the chart. The depth box is wired
 * straight to the chart, and a failed picture export is reported through the context's prompter.
 */
#include "records/StatisticsPage.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "records/Statistics.h"
#include "records/StatisticsChart.h"
#include "shell/ShellContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StatisticsPage::StatisticsPage(ShellContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_choice(new QComboBox(this))
    , m_depth(new QCheckBox(Statistics::DepthBox.toString(), this))
    , m_chart(new StatisticsChart(this))
{
    setObjectName(QStringLiteral("statisticsPage"));
    auto *title = new QLabel(Statistics::PageTitle.toString(), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);

    m_choice->setObjectName(QStringLiteral("statisticChoice"));
    m_choice->addItems(Statistics::names());
    m_choice->setMaxVisibleItems(15);
    // No statistic is preselected, so showResult asks for a choice until the operator picks one.
    m_choice->setCurrentIndex(-1);
    m_choice->setMinimumContentsLength(12);
    auto *show = new QPushButton(Statistics::ShowButton.toString(), this);
    show->setObjectName(QStringLiteral("showButton"));
    m_depth->setObjectName(QStringLiteral("depthBox"));
    connect(show, &QPushButton::clicked, this, &StatisticsPage::showResult);
    connect(m_depth, &QCheckBox::toggled, m_chart, &StatisticsChart::setDepth);
    connect(m_chart, &StatisticsChart::exportFailed, this, [this](const QString &path) {
        // The asking window is held while the warning is shown, with this page passed in.
        Prompter::AskingWindow asking(m_context.prompter(), this);
        m_context.prompter().warn(exportFailedMessage(path));
    });

    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addSpacing(24);
    header->addWidget(m_choice);
    header->addWidget(show);
    header->addWidget(m_depth);
    header->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_chart, 1);
}

QString StatisticsPage::exportFailedMessage(const QString &path)
{
    return QStringLiteral("无法保存图片：%1").arg(path);
}

void StatisticsPage::showResult()
{
    Prompter::AskingWindow asking(m_context.prompter(), this);
    const int index = m_choice->currentIndex();
    if (index < 0) {
        m_context.prompter().inform(Statistics::NothingChosenMessage.toString());
        return;
    }
    // Cleared first, so a failed query leaves an empty chart instead of the previous statistic.
    m_chart->setBars({});
    try {
        // The combo's index maps straight to Kind, because names() lists the statistics in Kind's
        // order.
        const auto kind = static_cast<Statistics::Kind>(index);
        m_chart->setBars(Statistics::run(m_context.db(), kind, m_context.clock().now()));
    } catch (const DbError &error) {
        m_context.prompter().warn(error.displayText());
        return;
    }
    // Bars each time, whatever the menu last chose; its ticks stay as they are.
    m_chart->setType(StatisticsChart::Type::Bar);
}
