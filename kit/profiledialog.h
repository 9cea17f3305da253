#pragma once

#include "kit/modaldialog.h"
#include "kit/statuspill.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The frame of a record's profile in the window's modal panel: the initials in a round badge,
// the name, a line under it with the record's state as a pill, the facts as label and value
// rows, the record's actions and "Close". Every text is shown as written. Close, Escape and the
// backdrop close it; the focus starts on Close and goes back to what opened it. An action
// closes the profile first, so the dialog it leads to has the window to itself.
class ProfileDialog : public QObject
{
    Q_OBJECT

public:
    // The panel lives on the window, which outlives the screen: the dialog deletes it.
    ~ProfileDialog() override;

    // The record shown; empty while closed.
    const QJsonObject &record() const { return m_record; }
    bool isOpen() const;
    void close();

    ModalDialog *modal() const { return m_modal; }
    QLabel *statusPill() const { return m_statusPill; }
    QPushButton *closeButton() const { return m_close; }

protected:
    ProfileDialog(QWidget *host, const QString &title, const QString &objectName);

    // A fact row, top to bottom in the order added; the value label is returned to be filled.
    QLabel *addFact(const QString &label, const QString &objectName);
    // A button in the footer, before "Close": it closes the profile, then hands run the record.
    QPushButton *addAction(const QString &text, const QString &objectName,
                           std::function<void(const QJsonObject &)> run);
    struct Heading
    {
        QString initials;
        QString name;
        QString subtitle;
        QString status;
        StatusPill::Tone tone = StatusPill::Tone::Neutral;
    };
    // Opens on record with this heading; the facts are filled by the caller before or after.
    void showRecord(const QJsonObject &record, const Heading &heading);

private:
    QJsonObject m_record;
    QPointer<ModalDialog> m_modal;
    QWidget *m_body;
    QLabel *m_initials;
    QLabel *m_name;
    QLabel *m_subtitle;
    QHBoxLayout *m_statusLine;
    QLabel *m_statusPill = nullptr;
    QGridLayout *m_facts;
    QHBoxLayout *m_actions;
    QPushButton *m_close;
};
