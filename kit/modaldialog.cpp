#include "kit/modaldialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A soft copy of what lies under the dialog, drawn once when it opens. The work is
// done in device pixels, so a scaled screen gets the same picture, not a part of it.
QPixmap blurred(const QPixmap &source)
{
    if (source.isNull())
        return source;
    QPixmap pixels = source;
    pixels.setDevicePixelRatio(1.0);
    QGraphicsScene scene;
    auto *item = scene.addPixmap(pixels);
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(6 * source.devicePixelRatio());
    item->setGraphicsEffect(blur);
    QPixmap result(pixels.size());
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        scene.render(&painter, QRectF(result.rect()), item->boundingRect());
    }
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

} // namespace

ModalDialog::ModalDialog(QWidget *host, const QString &title, bool wide)
    : QWidget(host->window())
    , m_host(host)
    , m_window(host->window())
    , m_panel(new QFrame(this))
    , m_title(new QLabel(title, m_panel))
    , m_scroll(new QScrollArea(m_panel))
    , m_body(new QVBoxLayout)
    , m_footer(new QFrame(m_panel))
    , m_footerButtons(new QHBoxLayout(m_footer))
    , m_panelWidth(wide ? wideWidth : normalWidth)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setObjectName(QStringLiteral("dialogPanel"));
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    // Titles may name records other users wrote (a ticket's subject): never rich text.
    m_title->setTextFormat(Qt::PlainText);

    auto *close = new QToolButton(m_panel);
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    // Escape closes; the first stop of the keyboard is the dialog's first field.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &ModalDialog::closeRequested);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(22, 16, 14, 8);
    header->addWidget(m_title, 1);
    header->addWidget(close);

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body is laid out to the panel's width; only its height may outgrow the window.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *bodyWidget = new QWidget;
    bodyWidget->setLayout(m_body);
    m_body->setContentsMargins(22, 6, 22, 18);
    m_body->setSpacing(12);
    m_scroll->setWidget(bodyWidget);
    // A body that grows or shrinks while open (rows read, a problem shown) resizes the panel.
    bodyWidget->installEventFilter(this);

    m_footer->setObjectName(QStringLiteral("dialogFooter"));
    m_footerButtons->setContentsMargins(22, 12, 22, 16);
    m_footerButtons->setSpacing(8);
    m_footerButtons->addStretch();
    m_footer->setVisible(false);

    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addLayout(header);
    panelLayout->addWidget(m_scroll, 1);
    panelLayout->addWidget(m_footer);

    m_window->installEventFilter(this);
    hide();
}

ModalDialog::~ModalDialog()
{
    setHostInert(false);
}

void ModalDialog::setTitle(const QString &title)
{
    m_title->setText(title);
}

void ModalDialog::setBody(QWidget *body)
{
    m_body->addWidget(body);
}

void ModalDialog::addFooterWidget(QWidget *widget)
{
    m_footerButtons->addWidget(widget);
    m_footer->setVisible(true);
}

void ModalDialog::setDefaultButton(QPushButton *button)
{
    m_defaultButton = button;
}

void ModalDialog::ensureVisible(QWidget *widget)
{
    m_scroll->ensureWidgetVisible(widget);
}

void ModalDialog::open()
{
    if (isVisible())
        return;
    // A screen builds its dialogs before the workspace takes it in: the backdrop covers
    // the window the screen is in by the time the dialog opens.
    if (QWidget *top = m_host ? m_host->window() : m_window; top != m_window) {
        m_window->removeEventFilter(this);
        m_window = top;
        setParent(top);
        m_window->installEventFilter(this);
    }
    m_opener = QApplication::focusWidget();
    m_backdrop = blurred(m_window->grab());
    setGeometry(m_window->rect());
    setHostInert(true);
    show();
    raise();
    placePanel();
    if (QWidget *first = m_panel->nextInFocusChain(); first && m_panel->isAncestorOf(first))
        first->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void ModalDialog::setHostInert(bool inert)
{
    // Everything else in the window takes no input, mouse or keyboard, while the
    // dialog is up. The backdrop is a picture taken before, so the disabled
    // widgets never show greyed out. Only what this dialog disabled is restored.
    if (inert) {
        for (QWidget *sibling : m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (sibling != this && sibling->isEnabled() && !qobject_cast<ModalDialog *>(sibling)) {
                sibling->setEnabled(false);
                m_disabled.append(sibling);
            }
        }
        return;
    }
    for (const QPointer<QWidget> &sibling : std::as_const(m_disabled)) {
        if (sibling)
            sibling->setEnabled(true);
    }
    m_disabled.clear();
}

void ModalDialog::hideEvent(QHideEvent *event)
{
    setHostInert(false);
    QWidget::hideEvent(event);
    returnFocus();
}

void ModalDialog::returnFocus()
{
    if (m_opener && m_opener->isVisible() && m_opener->isEnabled()) {
        m_opener->setFocus(Qt::OtherFocusReason);
        return;
    }
    // What opened the dialog is gone (a row it acted on, say): the focus rests on the
    // window rather than on whatever came next, which may be a button that deletes.
    m_window->setFocus(Qt::OtherFocusReason);
}

bool ModalDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize && isVisible())
        setGeometry(m_window->rect());
    if (watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest && isVisible())
        placePanel();
    return QWidget::eventFilter(watched, event);
}

void ModalDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QAbstractButton *pressed = focused && isAncestorOf(focused) ? focused : m_defaultButton.data();
        if (pressed && pressed->isEnabled() && pressed->isVisible())
            pressed->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        Q_EMIT closeRequested();
}

void ModalDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_backdrop.isNull())
        painter.drawPixmap(rect(), m_backdrop);
    painter.fillRect(rect(), QColor(17, 24, 39, 110));
}

void ModalDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void ModalDialog::placePanel()
{
    const int width = std::min(m_panelWidth, this->width() - 48);
    const int maximumHeight = int(height() * 0.9);
    // A scroll area asks for a few hundred pixels, whatever it holds: the panel asks for its whole
    // body at its width, and scrolls only when the window has no room for it.
    const QWidget *body = m_scroll->widget();
    const int bodyHeight
        = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    const int wanted = m_panel->sizeHint().height() - m_scroll->sizeHint().height() + bodyHeight;
    const int height = std::min(maximumHeight, wanted);
    m_panel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}
