#pragma once

#include "core/apitypes.h"

#include <QUrl>

// Percent-encodes one query name or value: letters, digits and - _ . ! ~ * ' ( )
// stay, a blank becomes "+", ":" "$" "," stay, every other byte of the UTF-8
// text becomes %XX.
QByteArray encodeQueryComponent(const QString &text);

// The text of a query value as it appears in the URL; nullopt when the
// parameter has no value and is left out.
std::optional<QString> queryValueText(const QJsonValue &value);

// The base URL, a single "/", the path without its leading slashes, then the
// parameters; an absolute path is used unchanged.
QUrl buildRequestUrl(const QUrl &baseUrl, const QString &path, const QueryParams &params);

// The JSON text of the parameters record in the caller's order ("{}" when empty),
// as used in offline cache keys.
QString paramsJson(const QueryParams &params);

// The offline cache key of a GET: "${path}:${params_json}".
QString cacheKeyFor(const QString &path, const QueryParams &params);
