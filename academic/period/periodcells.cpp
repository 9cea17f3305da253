#include "academic/period/periodcells.h"

#include "academic/period/academicperiodrules.h"
#include "kit/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Table cells stretch their widget; the pill keeps its own size inside a holder.
QWidget *holding(QWidget *inner, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 0, 8, 0);
    inner->setParent(holder);
    layout->addWidget(inner, 0, Qt::AlignVCenter);
    layout->addStretch();
    return holder;
}

} // namespace

QWidget *PeriodCells::statusPill(const QJsonObject &record, QWidget *parent)
{
    auto *pill = new QLabel(AcademicPeriodRules::statusText(record));
    pill->setObjectName(u"statusPill"_s);
    pill->setProperty("tone", AcademicPeriodRules::isActive(record) ? u"active"_s : u"inactive"_s);
    return holding(pill, parent);
}

QWidget *PeriodCells::activationCell(const QJsonObject &record, const std::function<void()> &activate,
                                     QWidget *parent)
{
    if (AcademicPeriodRules::isActive(record)) {
        auto *current = new QLabel(u"Current Active"_s);
        current->setObjectName(u"currentActive"_s);
        return holding(current, parent);
    }
    QPushButton *button = Buttons::secondary(u"Make Active"_s);
    button->setObjectName(u"makeActive"_s);
    QObject::connect(button, &QPushButton::clicked, button, activate);
    return holding(button, parent);
}
