#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <optional>

class ModalDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// One applicant's dossier: the candidate, the parent, the review notes, and the decisions. It
// shows what the server confirmed; a decision kept on this computer shows as waiting, and the
// acceptance letter is offered only for an acceptance the server has recorded.
class DossierDialog final : public QObject
{
    Q_OBJECT

public:
    explicit DossierDialog(QWidget *host);
    ~DossierDialog() override;

    // waiting: the decision on this applicant still in the queue, if any.
    void show(const QJsonObject &applicant, const std::optional<QString> &waiting);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void close();
    bool isOpen() const;
    const QJsonObject &applicant() const { return m_applicant; }
    ModalDialog *modal() const { return m_modal; }
    // What the dossier says, top to bottom, for tests and screen readers alike.
    QString statusShown() const;
    QString waitingShown() const;

Q_SIGNALS:
    void approveRequested();
    void declineRequested();
    void letterRequested();
    void enrolRequested();

private:
    void fill();
    void addRow(QGridLayout *grid, int row, const QString &label, QLabel *value);

    QPointer<ModalDialog> m_modal;
    QJsonObject m_applicant;
    std::optional<QString> m_waiting;
    bool m_busy = false;
    QLabel *m_name;
    QLabel *m_tracking;
    QHBoxLayout *m_pillHolder;
    QLabel *m_pill = nullptr;
    QLabel *m_waitingLine;
    QList<QLabel *> m_childValues;
    QList<QLabel *> m_parentValues;
    QLabel *m_emailLabel;
    QLabel *m_notesLabel;
    QLabel *m_notes;
    QPushButton *m_approve;
    QPushButton *m_decline;
    QPushButton *m_letter;
    QPushButton *m_enrol;
};
