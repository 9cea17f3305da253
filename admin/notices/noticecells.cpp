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

// The message cut to two lines of the cell's width.
QString twoLines(const QString &message)
{
    const QStringList lines = message.split(u'\n');
    QString shown = lines.mid(0, 2).join(u'\n');
    if (lines.size() > 2 || shown.size() > 220)
        shown = shown.left(220).trimmed() + u'…';
    return shown;
}

QWidget *noticeCell(const QJsonObject &notice, bool read, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    cell->setObjectName(read ? u"readNotice"_s : u"unreadNotice"_s);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(3);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel *header = plain(notice.value("header"_L1).toString(), u"noticeHeader"_s, cell);
    QFont font = header->font();
    font.setBold(!read);
    header->setFont(font);
    top->addWidget(header);
    top->addWidget(
        StatusPill::make(NoticeRules::audienceBadge(notice.value("notificationType"_L1).toString()),
                         StatusPill::Tone::Info, cell));
    if (!NoticeRules::isActive(notice))
        top->addWidget(StatusPill::make(u"Turned off"_s, StatusPill::Tone::Neutral, cell));
    top->addStretch();
    layout->addLayout(top);
    QLabel *message = plain(twoLines(notice.value("message"_L1).toString()), u"noticeMessage"_s, cell);
    message->setWordWrap(true);
    layout->addWidget(message);
    QString from = u"From: "_s + NoticeRules::issuer(notice);
    if (const QString className = NoticeRules::className(notice); !className.isEmpty())
        from += u" • Class: "_s + className;
    if (!notice.value("fileUrl"_L1).toString().isEmpty())
        from += u"  ·  Attachment included"_s;
    layout->addWidget(plain(from, u"mutedText"_s, cell));
    return cell;
}

} // namespace

QList<RecordColumn> NoticeCells::columns(const std::function<bool(const QJsonObject &notice)> &isRead)
{
    return {
        { {},
          {},
          [isRead](const QJsonObject &notice, QWidget *parent) {
              auto *dot = new QLabel(isRead(notice) ? u"○"_s : u"●"_s);
              dot->setObjectName(isRead(notice) ? u"readDot"_s : u"unreadDot"_s);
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
