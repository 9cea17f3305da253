/*
 * Builds a record's panel once and refills it for each record shown. The constructor lays out the
 * heading, an empty grid of facts and the footer; addFact and addAction then extend the grid and
 * the footer. showRecord stores the record, fills the heading and opens the panel. The Close
 * button, the panel's own close request and the actions all go through close, which forgets the
 * record and hides the panel.
 */
#include "kit/profiledialog.h"

#include "kit/buttons.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/plainlabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ProfileDialog::ProfileDialog(QWidget *host, const QString &title, const QString &objectName)
    : QObject(host)
    , m_modal(new ModalDialog(host, title))
{
    m_modal->setObjectName(objectName);
    m_body = new QWidget(m_modal);
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    m_initials = PlainLabel::make({}, u"profileInitials"_s, m_body);
    m_initials->setAlignment(Qt::AlignCenter);
    m_initials->setFixedSize(56, 56);
    top->addWidget(m_initials, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    m_name = PlainLabel::make({}, u"profileName"_s, m_body);
    m_name->setWordWrap(true);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(m_name);
    m_statusLine = new QHBoxLayout;
    m_statusLine->setSpacing(8);
    m_subtitle = PlainLabel::make({}, u"profileSubtitle"_s, m_body);
    m_subtitle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusLine->addWidget(m_subtitle);
    m_statusLine->addStretch();
    names->addLayout(m_statusLine);
    top->addLayout(names, 1);
    layout->addLayout(top);

    m_facts = new QGridLayout;
    m_facts->setHorizontalSpacing(16);
    m_facts->setVerticalSpacing(8);
    m_facts->setColumnStretch(1, 1);
    layout->addLayout(m_facts);
    m_modal->setBody(m_body);

    // The record's actions sit together before Close, however many a screen adds.
    auto *actions = new QWidget(m_modal);
    m_actions = new QHBoxLayout(actions);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(8);
    m_modal->addFooterWidget(actions);
    m_close = Buttons::primary(u"Close"_s, m_modal);
    m_close->setObjectName(u"profileClose"_s);
    m_modal->addFooterWidget(m_close);
    m_modal->setDefaultButton(m_close);
    connect(m_close, &QPushButton::clicked, this, &ProfileDialog::close);
    connect(m_modal, &ModalDialog::closeRequested, this, &ProfileDialog::close);
}

// m_modal turns null by itself if the panel was destroyed first, and deleting null does nothing.
ProfileDialog::~ProfileDialog()
{
    delete m_modal;
}

QLabel *ProfileDialog::addFact(const QString &label, const QString &objectName)
{
    // An empty QGridLayout already counts one row, so the first fact lands in row 1, the next in
    // row 2, and so on.
    const int row = m_facts->rowCount();
    m_facts->addWidget(FormFields::label(label, m_body), row, 0, Qt::AlignTop);
    QLabel *value = PlainLabel::make({}, objectName, m_body);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_facts->addWidget(value, row, 1);
    return value;
}

QPushButton *ProfileDialog::addAction(const QString &text, const QString &objectName,
                                      std::function<void(const QJsonObject &)> run)
{
    QPushButton *button = Buttons::secondary(text, m_modal);
    button->setObjectName(objectName);
    m_actions->addWidget(button);
    // Close was created before the actions, so it is moved behind the newest button in the Tab
    // order: with A then B added, Tab goes A, B, Close.
    QWidget::setTabOrder(button, m_close);
    connect(button, &QPushButton::clicked, this, [this, run = std::move(run)] {
        // Copied before closing, because close empties m_record and run would otherwise get an
        // empty record.
        const QJsonObject record = m_record;
        close();
        run(record);
    });
    return button;
}

void ProfileDialog::showRecord(const QJsonObject &record, const Heading &heading)
{
    m_record = record;
    m_initials->setText(heading.initials);
    m_name->setText(heading.name);
    m_subtitle->setText(heading.subtitle);
    m_subtitle->setVisible(!heading.subtitle.isEmpty());
    // The pill is made anew for each record, with its text and tone. Deleting the old one also
    // takes it out of the status line; the first time it is null.
    delete m_statusPill;
    m_statusPill = StatusPill::make(heading.status, heading.tone, m_body);
    m_statusPill->setVisible(!heading.status.isEmpty());
    // Index 1 lies between the subtitle, at 0, and the stretch that keeps both to the left.
    m_statusLine->insertWidget(1, m_statusPill);
    m_modal->open();
    // Reading comes first: nothing that acts has the focus until the user moves it there.
    m_close->setFocus(Qt::OtherFocusReason);
}

bool ProfileDialog::isOpen() const
{
    // The panel can be gone before this object, which then counts as closed.
    return m_modal && m_modal->isOpen();
}

void ProfileDialog::close()
{
    m_record = {};
    if (m_modal)
        m_modal->hide();
}
