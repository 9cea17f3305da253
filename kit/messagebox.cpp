#include "kit/messagebox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace {
// The frame's own buttons and margins beside the title, on the common window managers.
constexpr int titleBarExtras = 160;
} // namespace

int MessageBox::widthForTitle(const QString &title, const QFont &titleFont)
{
    return QFontMetrics(titleFont).horizontalAdvance(title) + titleBarExtras;
}

QMessageBox *MessageBox::make(QMessageBox::Icon icon, const QString &title, const QString &text,
                              QMessageBox::StandardButtons buttons, QWidget *parent)
{
    auto *box = new QMessageBox(icon, title, text, buttons, parent);
    // The text is most often the server's message: shown as written, never read as markup.
    box->setTextFormat(Qt::PlainText);
    // QMessageBox sizes itself to its text and ignores a minimum width; a spacer across
    // its grid is the width it keeps.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        const int width = widthForTitle(title, box->font());
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    return box;
}
