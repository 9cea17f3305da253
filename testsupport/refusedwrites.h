#pragma once

#include "core/mutationqueue.h"
#include "testsupport/corestores.h"
#include "testsupport/scriptedhttpserver.h"

#include <QList>
#include <QMetaType>
#include <QTemporaryDir>

#include <memory>

namespace QuilloryTest {

// What a test of "Edit and send again" stands on: a scripted server, and a director signed in to it on
// a fresh set of stores in a folder of their own, with the write kinds of the screens tested in the
// queue's catalog. The test routes the lists its forms offer on `server` (before start(), so that
// nothing is read unanswered), then queues refused writes with queueRefused() or correctInPlace().
struct EditorsFixture
{
    QTemporaryDir folder;
    ScriptedHttpServer server;
    std::unique_ptr<CoreStores> stores;

    // Listens, answers the sign-in, builds the stores, names the kinds in their catalog and signs in.
    // False when any of it failed.
    bool start(const QList<WriteKind> &kinds);
};

// Puts each write in the stores' queue as a write the server refused: queued while the server was
// away, then answered 422 with message when the queue was sent. The server is listening again
// afterwards and keeps refusing these writes; the stores must be signed in. False when a write did
// not end up refused.
bool queueRefused(CoreStores &stores, ScriptedHttpServer &server, const QList<WriteDescriptor> &writes,
                  const QString &message);

} // namespace QuilloryTest

class WriteEditors;

namespace QuilloryTest {

// A correction as the user makes it: the field, what it shows of the refused write, what the user
// puts in it, and where that lands in the corrected payload ("classes/1/subclass") with what value.
struct Correction
{
    QString field;
    QString shown;
    QString changed;
    QString sent;
    QString carried;
};

// Queues write twice as refused, corrects the first in its editor as correction says, and checks
// that it kept its place, its local id and its path, carries the change and has a new key for the
// server. What went wrong first, else empty.
QString correctInPlace(CoreStores &stores, ScriptedHttpServer &server, const WriteEditors &editors,
                       const WriteDescriptor &write, const Correction &correction);

} // namespace QuilloryTest

Q_DECLARE_METATYPE(WriteDescriptor)
Q_DECLARE_METATYPE(QuilloryTest::Correction)
