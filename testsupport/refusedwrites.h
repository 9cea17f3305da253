#pragma once

#include "core/mutationqueue.h"

#include <QList>

struct CoreStores;
class ScriptedHttpServer;

namespace QuilloryTest {

// Puts each write in the stores' queue as a write the server refused: queued while the server was
// away, then answered 422 with message when the queue was sent. The server is listening again
// afterwards and keeps refusing these writes; the stores must be signed in. False when a write did
// not end up refused.
bool queueRefused(CoreStores &stores, ScriptedHttpServer &server, const QList<WriteDescriptor> &writes,
                  const QString &message);

} // namespace QuilloryTest

class QWidget;
class WriteEditors;

namespace QuilloryTest {

// The value a form's field shows: a line's or a text box's text, a chooser's chosen id.
QString fieldValue(const QWidget &form, const QString &field);
// Opens the first queued write in its editor over host, waits until field shows shown, puts
// changed in it and saves. The reason when that could not be done, else empty.
QString correctFirst(CoreStores &stores, const WriteEditors &editors, QWidget &host, const QString &field,
                     const QString &shown, const QString &changed);
// The payload value at a path of keys and indexes, "classes/0/code".
QJsonValue sentValue(const QJsonValue &payload, const QString &path);

} // namespace QuilloryTest
