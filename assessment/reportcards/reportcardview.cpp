/*
 * Renders one result as a rich-text sheet that grows to its full height instead of scrolling. A
 * new result or logo is stored first, then goes through layOutSheet, which writes the document
 * again, and fitSheet, which measures it; a resize needs only fitSheet. The comments box has its
 * own path, buildComments, because it is replaced only when setResult finds it out of step with
 * the result.
 */
#include "assessment/reportcards/reportcardview.h"

#include "assessment/reportcards/commentsbox.h"
#include "kit/buttons.h"
#include "kit/plainlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ReportCardView::ReportCardView(const Context &context, const QJsonObject &result, bool withHeading,
                               QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_result(result)
{
    setObjectName(u"reportCardView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    if (withHeading) {
        auto *heading = new QHBoxLayout;
        QLabel *name
            = PlainLabel::make(result.value("studentInfo"_L1)["name"_L1].toString(), u"cardName"_s, this);
        name->setStyleSheet(u"font-weight: 600; font-size: 11pt;"_s);
        heading->addWidget(name, 1);
        QPushButton *print = Buttons::secondary(u"Print"_s, this);
        print->setObjectName(u"printCard"_s);
        connect(print, &QPushButton::clicked, this, [this] { Q_EMIT printRequested(m_result); });
        heading->addWidget(print);
        layout->addLayout(heading);
    }
    m_sheet = new QTextBrowser(this);
    m_sheet->setObjectName(u"reportCard"_s);
    m_sheet->setOpenLinks(false);
    // The card is as tall as its content; the dialog around it scrolls.
    m_sheet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sheet->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_sheet);
    layOutSheet();
    buildComments();
}

void ReportCardView::setResult(const QJsonObject &result)
{
    // Stored before anything else, since layOutSheet and buildComments both read m_result and not
    // the argument.
    m_result = result;
    layOutSheet();
    if (!m_comments || !m_comments->holds(result))
        buildComments();
}

void ReportCardView::setLogo(const QImage &logo)
{
    m_logo = logo;
    layOutSheet();
}

void ReportCardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitSheet();
}

void ReportCardView::layOutSheet()
{
    ReportCardPrint::layOut(*m_sheet->document(), m_result, m_context.schoolName, m_logo);
    fitSheet();
}

void ReportCardView::fitSheet()
{
    // The width comes first because the text wraps to it and the height follows from the wrapping.
    // The cast drops the fraction, which the 2 extra pixels cover: a document 640.7 high in a
    // frame 1 wide gives 640 + 2 + 2 = 644.
    m_sheet->document()->setTextWidth(m_sheet->viewport()->width());
    m_sheet->setFixedHeight(int(m_sheet->document()->size().height()) + 2 * m_sheet->frameWidth() + 2);
}

void ReportCardView::buildComments()
{
    // Deleting the box also takes it out of the layout. The pointer is cleared because the early
    // return below would otherwise leave comments() and setResult with a dangling one.
    delete m_comments;
    m_comments = nullptr;
    // A result the server gave no id cannot be commented.
    if (m_result.value("resultId"_L1).toString().isEmpty())
        return;
    m_comments
        = new CommentsBox(m_context.api, m_context.queue, m_result, m_context.writesEveryComment, this);
    connect(m_comments, &CommentsBox::commentsSaved, this, &ReportCardView::commentsSaved);
    layout()->addWidget(m_comments);
}
