/*
 * Mirrors the updater store in one modal dialog. A change in the store runs refresh, which reduces
 * the status to one of four faces and from it sets the title, stripe, icon, section and buttons;
 * refreshVisibility decides separately whether the dialog is open. The buttons never alter the
 * dialog themselves: they call the store, and its signals bring the result back. The constructor
 * has to build the body and the footer buttons before the first refresh, which touches the widgets
 * of both.
 */
#include "core/views/updatedialog.h"

#include "core/updaterrules.h"
#include "core/updaterstore.h"
#include "core/views/rootview.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/icontint.h"
#include "kit/modaldialog.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

constexpr int iconSize = 44;

// Shown when the store has no update info or the info has an empty body.
const QString defaultNotes
    = QStringLiteral("• Continuous Assessment enhancements with 2 CA and 3 CA options\n"
                     "• Comprehensive pagination controls across all tables\n"
                     "• Enhanced offline sync and security improvements");

// What the dialog can look like. Colour, title, icon, section and buttons are all chosen by face,
// so a new face has to be considered in each function below and in refresh.
enum class Face { Error, Downloading, Ready, News };

// Statuses other than the three named fall to News, so there is a face to draw even when refresh
// runs while the dialog is closed.
Face faceFor(UpdaterStore::Status status)
{
    switch (status) {
    case UpdaterStore::Status::Error:
        return Face::Error;
    case UpdaterStore::Status::Downloading:
        return Face::Downloading;
    case UpdaterStore::Status::Downloaded:
        return Face::Ready;
    default:
        return Face::News;
    }
}

QColor accentOf(Face face)
{
    switch (face) {
    case Face::Error:
        return Colors::rose;
    case Face::Ready:
        return Colors::green;
    default:
        return Colors::indigo;
    }
}

// Value for the panel's stripe property; the choices have to agree with accentOf, or stripe and
// icon would differ in colour.
QString stripeOf(Face face)
{
    switch (face) {
    case Face::Error:
        return QStringLiteral("rose");
    case Face::Ready:
        return QStringLiteral("green");
    default:
        return QStringLiteral("indigo");
    }
}

// The icons are drawn, so that each face has its own shape in its own colour.
QPixmap drawnIcon(Face face, int angle, qreal ratio)
{
    const QColor accent = accentOf(face);
    // The pixmap holds device pixels while the painter works in logical ones: at a ratio of 2 it
    // is 88 by 88, and the drawing still spans 0 to 44.
    QPixmap pixmap(QSize(iconSize, iconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tile = accent;
    // 28 of 255 is about 11% opacity, a pale disc behind the full-strength strokes.
    tile.setAlpha(28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawEllipse(QRectF(0, 0, iconSize, iconSize));
    const QPointF centre(iconSize / 2.0, iconSize / 2.0);
    QPen pen(accent, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (face) {
    case Face::Error:
        painter.drawEllipse(centre, 11, 11);
        painter.drawLine(QPointF(centre.x(), centre.y() - 5.5), QPointF(centre.x(), centre.y() + 1.5));
        // The round cap turns this single point into a dot as wide as the pen.
        painter.drawPoint(QPointF(centre.x(), centre.y() + 5.5));
        break;
    case Face::Ready: {
        painter.drawEllipse(centre, 11, 11);
        QPainterPath tick;
        tick.moveTo(centre.x() - 5, centre.y());
        tick.lineTo(centre.x() - 1.5, centre.y() + 4);
        tick.lineTo(centre.x() + 5.5, centre.y() - 4);
        painter.drawPath(tick);
        break;
    }
    case Face::Downloading: {
        // Moving the origin to the centre first makes the arrows turn in place; without it they
        // would swing round the top left corner.
        painter.translate(centre);
        painter.rotate(angle);
        const QRectF arc(-10, -10, 20, 20);
        // Qt takes arc angles in sixteenths of a degree. The arcs run from 20° to 160° and from
        // 200° to 340°, which leaves 40° gaps at the left and right for the arrowheads.
        painter.drawArc(arc, 20 * 16, 140 * 16);
        painter.drawArc(arc, 200 * 16, 140 * 16);
        painter.setBrush(accent);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF({ QPointF(-10.5, -6), QPointF(-14, -1), QPointF(-7, -1) }));
        painter.drawPolygon(QPolygonF({ QPointF(10.5, 6), QPointF(14, 1), QPointF(7, 1) }));
        break;
    }
    case Face::News: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        // Four curves join the top, right, bottom and left tips. Each has the centre as its
        // control point, which draws the sides inwards and gives a star instead of a circle.
        const auto sparkle = [&painter](QPointF at, qreal radius) {
            QPainterPath star;
            star.moveTo(at.x(), at.y() - radius);
            star.quadTo(at, QPointF(at.x() + radius, at.y()));
            star.quadTo(at, QPointF(at.x(), at.y() + radius));
            star.quadTo(at, QPointF(at.x() - radius, at.y()));
            star.quadTo(at, QPointF(at.x(), at.y() - radius));
            painter.drawPath(star);
        };
        sparkle(QPointF(centre.x() - 3, centre.y() + 2), 10);
        sparkle(QPointF(centre.x() + 8, centre.y() - 8), 5);
        sparkle(QPointF(centre.x() + 8, centre.y() + 9), 3.5);
        break;
    }
    }
    return pixmap;
}

// Wrapping ties a label's height to its width, which is why refresh works out the body's height
// for a given width.
QLabel *label(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(objectName);
    result->setWordWrap(true);
    return result;
}

// There is no default case, so a compiler that checks enum switches can point out a face without a
// title.
QString titleOf(Face face)
{
    switch (face) {
    case Face::Error:
        return QStringLiteral("Update Error");
    case Face::Downloading:
        return QStringLiteral("Downloading Quillory Update...");
    case Face::Ready:
        return QStringLiteral("Update Ready to Install");
    case Face::News:
        break;
    }
    return QStringLiteral("New Update Available");
}

} // namespace

UpdateDialog::UpdateDialog(UpdaterStore &store, RootView &root)
    : QObject(&root)
    , m_store(store)
    , m_root(root)
    , m_dialog(new ModalDialog(&root, QString()))
    , m_spin(new QVariantAnimation(this))
{
    m_dialog->setObjectName(QStringLiteral("updateDialog"));
    m_dialog->setBody(makeBody());
    addButtons();
    // The body fits the panel's width; only a long error may scroll it.
    if (auto *scroll = m_dialog->panel()->findChild<QScrollArea *>())
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A turn takes 1.1 seconds and repeats until stopped; 360° looks the same as 0°, so the loop
    // has no visible jump.
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(1100);
    m_spin->setLoopCount(-1);
    // The icon is the context object, so the connection ends with it. The pixel ratio is read at
    // every step, which keeps the icon sharp after a move to another screen.
    connect(m_spin, &QVariantAnimation::valueChanged, m_icon, [this](const QVariant &angle) {
        m_icon->setPixmap(drawnIcon(Face::Downloading, angle.toInt(), m_icon->devicePixelRatioF()));
    });

    connect(m_dialog, &ModalDialog::closeRequested, this, &UpdateDialog::onCloseRequested);
    connect(&m_store, &UpdaterStore::changed, this, &UpdateDialog::refresh);
    connect(&m_store, &UpdaterStore::modalOpenChanged, this, &UpdateDialog::refreshVisibility);
    connect(&m_root, &RootView::screenChanged, this, &UpdateDialog::refreshVisibility);
    // The signals report later changes only, so the present state is applied here. Content comes
    // first: a dialog opened by refreshVisibility then already has its face and height.
    refresh();
    refreshVisibility();
}

// The QPointer turns null when the dialog is destroyed, and the answer is then false.
bool UpdateDialog::isShown() const
{
    return m_dialog && m_dialog->isOpen();
}

// Builds the sections for all four faces at once; refresh later only fills them and shows one. The
// body starts without a parent and is handed to setBody by the constructor, while its own widgets
// are children of it.
QWidget *UpdateDialog::makeBody()
{
    auto *body = new QWidget;
    m_body = body;
    body->setObjectName(QStringLiteral("updateDialogBody"));
    m_icon = new QLabel(body);
    m_icon->setFixedSize(iconSize, iconSize);
    m_subtitle = label(QString(), QStringLiteral("mutedText"), body);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(m_icon);
    heading->addWidget(m_subtitle, 1);
    heading->setAlignment(m_icon, Qt::AlignLeft);

    m_errorSection = new QWidget(body);
    m_errorLead
        = label(QStringLiteral("Failed to complete update:"), QStringLiteral("updateLead"), m_errorSection);
    m_errorText = label(QString(), QStringLiteral("updateErrorText"), m_errorSection);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *errorLayout = new QVBoxLayout(m_errorSection);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->addWidget(m_errorLead);
    errorLayout->addWidget(m_errorText);

    m_downloadSection = new QWidget(body);
    m_progressText = label(QString(), QStringLiteral("updateLead"), m_downloadSection);
    m_sizesText = label(QString(), QStringLiteral("mutedText"), m_downloadSection);
    m_sizesText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_progressBar = new QProgressBar(m_downloadSection);
    m_progressBar->setObjectName(QStringLiteral("updateProgress"));
    // Matches the percentage refresh passes in; QProgressBar keeps its old value when given one
    // outside its range.
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(8);
    auto *figures = new QHBoxLayout;
    figures->addWidget(m_progressText);
    figures->addWidget(m_sizesText);
    auto *downloadLayout = new QVBoxLayout(m_downloadSection);
    downloadLayout->setContentsMargins(0, 0, 0, 0);
    downloadLayout->addLayout(figures);
    downloadLayout->addWidget(m_progressBar);
    downloadLayout->addWidget(
        label(QStringLiteral("Quillory is downloading and preparing the update. Please keep the app open."),
              QStringLiteral("mutedText"), m_downloadSection));

    m_readySection = new QWidget(body);
    auto *readyLayout = new QVBoxLayout(m_readySection);
    readyLayout->setContentsMargins(0, 0, 0, 0);
    readyLayout->addWidget(
        label(QStringLiteral("Verification Successful"), QStringLiteral("updateVerified"), m_readySection));
    auto *readyText = label(
        QStringLiteral("The new version has been downloaded and verified. Click <b>Relaunch &amp; Apply</b> "
                       "below to restart Quillory with the new update installed."),
        QString(), m_readySection);
    readyText->setTextFormat(Qt::RichText);
    readyLayout->addWidget(readyText);

    m_notesSection = new QWidget(body);
    auto *badge = new QLabel(QStringLiteral("Seamless Upgrade"), m_notesSection);
    badge->setObjectName(QStringLiteral("badge"));
    auto *notesHeading = new QHBoxLayout;
    notesHeading->addWidget(
        label(QStringLiteral("What's New in this Release:"), QStringLiteral("updateLead"), m_notesSection),
        1);
    notesHeading->addWidget(badge);
    m_notes = new QPlainTextEdit(m_notesSection);
    m_notes->setObjectName(QStringLiteral("releaseNotes"));
    m_notes->setReadOnly(true);
    // A fixed height keeps the dialog's size independent of the length of the notes; longer ones
    // scroll inside.
    m_notes->setFixedHeight(110);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *notesLayout = new QVBoxLayout(m_notesSection);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->addLayout(notesHeading);
    notesLayout->addWidget(m_notes);
    notesLayout->addWidget(label(
        QStringLiteral(
            "The update will download and apply automatically without requiring you to uninstall the app."),
        QStringLiteral("mutedText"), m_notesSection));

    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addLayout(heading);
    layout->addWidget(m_errorSection);
    layout->addWidget(m_downloadSection);
    layout->addWidget(m_readySection);
    layout->addWidget(m_notesSection);
    layout->addStretch(1);
    return body;
}

// The buttons are made once and stay in the footer; refresh shows those that fit the face: Later
// and Retry Check for an error, the installing one for a download, Close and Relaunch & Apply for
// a ready update, Later and Update Now for news.
void UpdateDialog::addButtons()
{
    QWidget *panel = m_dialog->panel();
    m_later = Buttons::secondary(QStringLiteral("Later"), panel);
    m_retry = Buttons::primary(QStringLiteral("Retry Check"), panel);
    m_installing = Buttons::primary(QString(), panel);
    // Never enabled again: it is a progress readout in the place of an action button.
    m_installing->setEnabled(false);
    m_close = Buttons::secondary(QStringLiteral("Close"), panel);
    m_relaunch = Buttons::primary(QStringLiteral("Relaunch & Apply"), panel);
    m_updateNow = Buttons::primary(QStringLiteral("Update Now"), panel);
    for (QPushButton *button : { m_later, m_close, m_retry, m_installing, m_relaunch, m_updateNow })
        m_dialog->addFooterWidget(button);

    connect(m_later, &QPushButton::clicked, this, [this] { m_store.setModalOpen(false); });
    connect(m_close, &QPushButton::clicked, this, [this] { m_store.setModalOpen(false); });
    connect(m_retry, &QPushButton::clicked, this, [this] { m_store.checkForUpdates(false); });
    connect(m_updateNow, &QPushButton::clicked, this, [this] { m_store.startUpdate(); });
    connect(m_relaunch, &QPushButton::clicked, this, [this] { m_store.startUpdate(); });
}

// Brings the whole dialog in line with the store, also while it is closed. Text and visibility are
// set before the height is measured at the end, because both change it.
void UpdateDialog::refresh()
{
    const UpdaterStore::Status status = m_store.status();
    const Face face = faceFor(status);
    m_dialog->setTitle(titleOf(face));
    QWidget *panel = m_dialog->panel();
    // A changed property does not restyle a widget by itself; unpolish and polish make the style
    // sheet's rules apply again. The comparison saves that work while the colour stays the same.
    if (panel->property("stripe").toString() != stripeOf(face)) {
        panel->setProperty("stripe", stripeOf(face));
        panel->style()->unpolish(panel);
        panel->style()->polish(panel);
    }
    if (face == Face::Downloading) {
        // An icon that is already spinning is left alone; redrawing it at angle 0 on each change
        // would make it jerk back.
        if (m_spin->state() != QAbstractAnimation::Running) {
            m_icon->setPixmap(drawnIcon(face, 0, m_icon->devicePixelRatioF()));
            m_spin->start();
        }
    } else {
        // Stopped first, so that no further step paints the download arrows over the new icon.
        m_spin->stop();
        m_icon->setPixmap(drawnIcon(face, 0, m_icon->devicePixelRatioF()));
    }

    const auto &info = m_store.updateInfo();
    QString subtitle;
    // Without a version there is no subtitle, even if a date is known.
    if (info && !info->version.isEmpty()) {
        subtitle = QStringLiteral("Quillory Desktop v") + info->version;
        if (!info->date.isEmpty())
            subtitle += QStringLiteral(" • Released ") + info->date;
    }
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());

    const auto &error = m_store.errorMessage();
    // The lead-in goes only with a message from the store; the fallback sentence stands by itself.
    m_errorLead->setVisible(error.has_value());
    m_errorText->setText(
        error ? *error
              : QStringLiteral("Unable to download update package. Please check your network connection."));

    const int percent = m_store.downloadProgress();
    m_progressText->setText(QStringLiteral("Progress: %1%").arg(percent));
    const QString downloaded = UpdaterRules::formatBytes(m_store.downloadedBytes());
    // Without a positive total just the downloaded amount is shown.
    m_sizesText->setText(m_store.totalBytes() > 0 ? downloaded + QStringLiteral(" / ")
                                 + UpdaterRules::formatBytes(m_store.totalBytes())
                                                  : downloaded);
    m_progressBar->setValue(percent);
    m_installing->setText(QStringLiteral("Installing... %1%").arg(percent));

    const QString notes = info && !info->body.isEmpty() ? info->body : defaultNotes;
    // Setting the text again would lose the reader's scroll position and selection, so it is done
    // only when the notes differ.
    if (m_notes->toPlainText() != notes)
        m_notes->setPlainText(notes);

    m_errorSection->setVisible(face == Face::Error);
    m_downloadSection->setVisible(face == Face::Downloading);
    m_readySection->setVisible(face == Face::Ready);
    m_notesSection->setVisible(face == Face::News);
    m_later->setVisible(face == Face::Error || face == Face::News);
    m_retry->setVisible(face == Face::Error);
    m_installing->setVisible(face == Face::Downloading);
    m_close->setVisible(face == Face::Ready);
    m_relaunch->setVisible(face == Face::Ready);
    m_updateNow->setVisible(face == Face::News);
    // Goes with onCloseRequested, which ignores closing during a download.
    if (auto *corner = panel->findChild<QToolButton *>(QStringLiteral("dialogClose")))
        corner->setVisible(face != Face::Downloading);
    // Wrapped lines need the height they take at the panel's width, not at their natural one.
    const int bodyWidth = ModalDialog::normalWidth - 2 * 22;
    // The layout caches its size figures, so they are dropped after the changes above. Hidden
    // sections take no part in the height, which is why visibility has to be settled first.
    m_body->layout()->invalidate();
    m_body->setMinimumHeight(m_body->layout()->totalHeightForWidth(bodyWidth));
    if (m_dialog->isOpen()) {
        // The panel takes its height when placed; a new face places it again.
        QResizeEvent placeAgain(m_dialog->size(), m_dialog->size());
        QCoreApplication::sendEvent(m_dialog, &placeAgain);
    }
}

// Opens or hides the dialog without touching the store. A request made while the loading gate is
// up is therefore kept, and the dialog opens when screenChanged reports another screen.
void UpdateDialog::refreshVisibility()
{
    const bool wanted = m_store.isModalOpen() && m_root.screen() != RootView::Screen::LoadingGate;
    if (wanted && !m_dialog->isOpen())
        m_dialog->open();
    else if (!wanted && m_dialog->isOpen())
        m_dialog->hide();
}

// Changes only the store; the dialog is hidden when modalOpenChanged reaches refreshVisibility.
// Hiding it here would leave the store believing it open.
void UpdateDialog::onCloseRequested()
{
    // A download that is running cannot be left behind a closed dialog.
    if (m_store.status() == UpdaterStore::Status::Downloading)
        return;
    m_store.setModalOpen(false);
}
