/*
 * Describes how a notice is drawn as a row of the list. Each column carries either a function that
 * builds a widget or one that gives a text, and nothing about a notice is stored here. Whether it
 * has been read is asked of the caller's isRead, which decides the dot, the weight of the headline
 * and the object names. Wording such as the audience, issuer and date comes from NoticeRules.
 */
#include "admin/notices/noticecells.h"

#include "admin/notices/noticerules.h"
#include "kit/statuspill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Every text here comes from other people: plain text, never markup or links.
QLabel *plain(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The start of the message, as much as one line of the list holds; the detail shows it all.
QString firstLine(const QString &message)
{
    const QString line = message.section(u'\n', 0, 0);
    // The ellipsis means that something was left out, either past 90 characters or on later lines.
    // "Exam moved\nBring pens" gives a line of 10 against 21 in all, so it shows "Exam moved…".
    // "Closed\n" stays "Closed", because trimming removes the line break before the sizes are
    // compared.
    return line.size() > 90 || line.size() < message.trimmed().size() ? line.left(90).trimmed() + u'…' : line;
}

QWidget *noticeCell(const QJsonObject &notice, bool read, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    cell->setObjectName(read ? u"readNotice"_s : u"unreadNotice"_s);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(1);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel *header = plain(notice.value("header"_L1).toString(), u"noticeHeader"_s, cell);
    QFont font = header->font();
    // Bold marks an unread notice, matching the filled dot in the first column.
    font.setBold(!read);
    header->setFont(font);
    top->addWidget(header);
    top->addWidget(
        StatusPill::make(NoticeRules::audienceBadge(notice.value("notificationType"_L1).toString()),
                         StatusPill::Tone::Info, cell));
    if (!NoticeRules::isActive(notice))
        top->addWidget(StatusPill::make(u"Turned off"_s, StatusPill::Tone::Neutral, cell));
    // The stretch takes up the spare width, which keeps the pills next to the headline.
    top->addStretch();
    layout->addLayout(top);
    // The start of the message and who sent it share the second line.
    QString second
        = firstLine(notice.value("message"_L1).toString()) + u"   ·   From: "_s + NoticeRules::issuer(notice);
    // Class and attachment are added only when present, so a notice without them leaves no stray
    // separator.
    if (const QString className = NoticeRules::className(notice); !className.isEmpty())
        second += u" • Class: "_s + className;
    if (!notice.value("fileUrl"_L1).toString().isEmpty())
        second += u"   ·   Attachment included"_s;
    layout->addWidget(plain(second, u"mutedText"_s, cell));
    return cell;
}

} // namespace

QList<RecordColumn> NoticeCells::columns(const std::function<bool(const QJsonObject &notice)> &isRead)
{
    // The lambdas hold their own copy of isRead, so the caller's function object may go away, but
    // anything it refers to must live as long as the columns. It is asked anew each time a cell is
    // built.
    return {
        { {},
          {},
          [isRead](const QJsonObject &notice, QWidget *parent) {
              auto *dot = new QLabel(isRead(notice) ? u"○"_s : u"●"_s);
              dot->setObjectName(isRead(notice) ? u"readDot"_s : u"unreadDot"_s);
              // The dot is only a symbol, so assistive tools get its meaning in words.
              dot->setAccessibleName(isRead(notice) ? u"Read"_s : u"Unread"_s);
              return StatusPill::holding(dot, parent);
          } },
        { u"Notice"_s,
          {},
          [isRead](const QJsonObject &notice, QWidget *parent) {
              return noticeCell(notice, isRead(notice), parent);
          },
          true },
        { u"Date"_s, NoticeRules::dateText, {}, false },
    };
}
