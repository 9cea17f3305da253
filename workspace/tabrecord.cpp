#include "workspace/tabrecord.h"

#include "workspace/tabtitles.h"

namespace {

const QLatin1String idField("id");
const QLatin1String titleField("title");
const QLatin1String paramsField("params");
const QLatin1String closableField("closable");

} // namespace

QJsonObject TabRecord::toJson() const
{
    QJsonObject json { { idField, id }, { titleField, title }, { closableField, closable } };
    if (params)
        json.insert(paramsField, *params);
    return json;
}

std::optional<TabRecord> TabRecord::fromJson(const QJsonValue &value)
{
    const QJsonObject json = value.toObject();
    const QString id = json.value(idField).toString();
    if (id.isEmpty())
        return std::nullopt;
    TabRecord tab;
    tab.id = id;
    tab.title = TabTitles::forNewTab(id, json.value(titleField).toString());
    if (json.value(paramsField).isObject())
        tab.params = json.value(paramsField).toObject();
    // Whether a tab may close follows from its id alone; a stored flag cannot pin another tab open.
    tab.closable = TabTitles::isClosable(id);
    return tab;
}
