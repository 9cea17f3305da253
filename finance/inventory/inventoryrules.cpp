/*
 * Holds the stock register's logic without any widgets: reading typed numbers, wording figures and
 * statuses, checking forms and building the writes. Dialog text passes through the problem
 * functions, where an empty result means it is acceptable, and then through a write function,
 * which does not check again. writeKinds() describes those same writes by method and path, so a
 * changed path or field name has to be changed there too.
 */
#include "finance/inventory/inventoryrules.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace InventoryRules {

namespace {

// A missing or non-numeric field reads as 0, so callers cannot tell it from a stored zero.
double number(const QJsonObject &item, const char *field)
{
    return item.value(QLatin1String(field)).toDouble();
}

QString text(const QJsonObject &item, const char *field)
{
    return item.value(QLatin1String(field)).toString();
}

// Tries the user's locale first, then the plain form with a decimal point. With English settings
// "1,500" gives 1500 at once; with French ones "2.5" fails the first attempt and is read by the
// second. Text such as "inf" or "nan" can parse as a number, hence the finite checks.
std::optional<double> typedNumber(const QString &typed)
{
    bool ok = false;
    const double value = QLocale().toDouble(typed.trimmed(), &ok);
    if (ok && std::isfinite(value))
        return value;
    const double plain = typed.trimmed().toDouble(&ok);
    return ok && std::isfinite(plain) ? std::optional(plain) : std::nullopt;
}

// Edits leave the quantity out, so saving a changed name or price cannot overwrite the stock
// count; that moves through restocks and issues.
QJsonObject itemPayload(const ItemForm &form, bool withQuantity)
{
    const QString unit = form.unit.trimmed();
    QJsonObject payload { { u"itemName"_s, form.name.trimmed() },
                          { u"category"_s, form.category },
                          { u"minThreshold"_s, numberFrom(form.minThreshold) },
                          { u"unit"_s, unit.isEmpty() ? u"units"_s : unit },
                          { u"unitCost"_s, numberFrom(form.unitCost) },
                          { u"location"_s, form.location.trimmed() },
                          { u"supplier"_s, form.supplier.trimmed() } };
    if (withQuantity)
        payload.insert(u"quantity"_s, numberFrom(form.quantity));
    return payload;
}

// The item's name travels beside stock writes only for the user's eyes while they wait.
QJsonObject snapshot(const QJsonObject &item)
{
    return { { u"itemName"_s, text(item, "itemName") }, { u"unit"_s, text(item, "unit") } };
}

} // namespace

// The page size of the table in InventoryPage matches this limit, and the path is also what the
// page watches for refreshes.
ListRequest itemsList()
{
    return { u"/inventory"_s, { { u"limit"_s, 500 } }, u"items"_s, u"Could not load inventory."_s };
}

QStringList categories()
{
    return { u"Textbooks"_s,           u"Classroom Furniture"_s,   u"Laboratory & Science"_s,
             u"IT & Electronics"_s,    u"Sports Equipment"_s,      u"Uniforms & Apparel"_s,
             u"Office & Stationery"_s, u"Facility & Maintenance"_s };
}

// Empty or unreadable text becomes 0. Where that difference matters, call typedNumber() instead,
// as the restock and issue checks do.
double numberFrom(const QString &text)
{
    return typedNumber(text).value_or(0);
}

QString quantityText(double quantity)
{
    // Whole numbers get no decimals and others get two: in English 1500 shows as "1,500" and 2.5
    // as "2.50".
    return QLocale().toString(quantity, 'f', quantity == std::floor(quantity) ? 0 : 2);
}

QString money(double amount)
{
    return u"₦"_s + quantityText(amount);
}

QString statusText(const QString &status)
{
    // Skipping empty parts means each word has a first letter to raise; a doubled underscore would
    // otherwise give an empty word and an invalid at(0). "low_stock" becomes "Low Stock".
    QStringList words = status.split(u'_', Qt::SkipEmptyParts);
    for (QString &word : words)
        word[0] = word.at(0).toUpper();
    return words.join(u' ');
}

StatusPill::Tone statusTone(const QString &status)
{
    if (status == u"in_stock"_s)
        return StatusPill::Tone::Positive;
    if (status == u"low_stock"_s)
        return StatusPill::Tone::Warning;
    if (status == u"out_of_stock"_s)
        return StatusPill::Tone::Negative;
    // A status not known here still gets a pill, in the neutral tone.
    return StatusPill::Tone::Neutral;
}

QString stockText(const QJsonObject &item)
{
    return quantityText(number(item, "quantity")) + u' ' + text(item, "unit");
}

double value(const QJsonObject &item)
{
    // Not rounded here; money() rounds for display, so the summary adds up the exact values.
    return number(item, "quantity") * number(item, "unitCost");
}

bool canIssue(const QJsonObject &item)
{
    return number(item, "quantity") > 0;
}

bool matches(const QJsonObject &item, const QString &search)
{
    // An empty search matches every item. Otherwise the name or the location must contain the text
    // in any letter case; the category is not searched.
    const QString wanted = search.trimmed().toLower();
    return wanted.isEmpty() || text(item, "itemName").toLower().contains(wanted)
        || text(item, "location").toLower().contains(wanted);
}

Summary summarise(const QJsonArray &items)
{
    Summary summary;
    for (const QJsonValue &entry : items) {
        const QJsonObject item = entry.toObject();
        ++summary.items;
        summary.value += value(item);
        // Goes by the stored status and does not compare the quantity with the threshold. An item
        // has one status, so it is never counted as both low and out: 10 at ₦50 in stock and 0 at
        // ₦200 out of stock give 2 items, ₦500, 0 low and 1 out.
        summary.lowStock += text(item, "status") == u"low_stock"_s ? 1 : 0;
        summary.outOfStock += text(item, "status") == u"out_of_stock"_s ? 1 : 0;
    }
    return summary;
}

QStringList movementLines(const QJsonObject &item)
{
    const QJsonArray movements = item.value("movements"_L1).toArray();
    QStringList lines;
    // Walks back from the last entry and stops at eight lines: ten movements give indexes 9 down
    // to 2. With no movements the index starts at -1 and the loop never runs.
    for (qsizetype index = movements.size() - 1; index >= 0 && lines.size() < 8; --index) {
        const QJsonObject movement = movements.at(index).toObject();
        // The date is turned into local time before the day is taken, so 23:30 UTC shows as the
        // next day at UTC+1. A date that cannot be parsed is shown as stored.
        const QDateTime when = QDateTime::fromString(text(movement, "date"), Qt::ISODateWithMs);
        QString line = (when.isValid() ? QLocale().toString(when.toLocalTime().date(), QLocale::ShortFormat)
                                       : text(movement, "date"))
            + u" · "_s;
        const QString quantity = quantityText(number(movement, "quantity"));
        // A type other than "issue" reads as a restock. Both values go into one arg() call, so a
        // "%1" inside a recipient's name is not replaced in turn.
        line += text(movement, "type") == u"issue"_s
            ? u"Issued %1 to %2"_s.arg(quantity, text(movement, "issuedTo"))
            : u"Restocked %1"_s.arg(quantity);
        if (!text(movement, "note").isEmpty())
            line += u" ("_s + text(movement, "note") + u')';
        lines.append(line);
    }
    return lines;
}

// Returns the first problem found. Blank number fields pass, because numberFrom() reads them as 0;
// only the name is required.
QString itemProblem(const ItemForm &form, bool withQuantity)
{
    if (form.name.trimmed().isEmpty())
        return u"Item name is required."_s;
    if (withQuantity && numberFrom(form.quantity) < 0)
        return u"The quantity cannot be negative."_s;
    if (numberFrom(form.minThreshold) < 0)
        return u"The low-stock alert cannot be negative."_s;
    if (numberFrom(form.unitCost) < 0)
        return u"The unit cost cannot be negative."_s;
    return {};
}

QString restockProblem(const QString &quantity)
{
    const std::optional<double> added = typedNumber(quantity);
    // Fractions are allowed here, unlike for an issue: "2.5" passes, while "0", "-1" and blank
    // text do not.
    return added && *added > 0 ? QString() : u"Enter a quantity greater than zero."_s;
}

QString issueProblem(const QString &quantity, const QJsonObject &item, const QString &issuedTo)
{
    const std::optional<double> taken = typedNumber(quantity);
    // The number must be whole because issueWrite() sends it as an integer.
    if (!taken || *taken <= 0 || *taken != std::floor(*taken))
        return u"Enter a whole number greater than zero."_s;
    // Taking all that is left is allowed: with 5 in stock "5" passes and "6" is refused. The item
    // passed in must carry its quantity, since a missing one counts as 0.
    if (*taken > number(item, "quantity"))
        return u"Only %1 %2 in stock."_s.arg(quantityText(number(item, "quantity")), text(item, "unit"));
    if (issuedTo.trimmed().isEmpty())
        return u"Say who received the items."_s;
    return {};
}

// Accepts a stored item as well as a refused payload, since itemPayload() uses the same field
// names. The values are positional and must follow the order of ItemForm's fields.
ItemForm itemFormOf(const QJsonObject &item)
{
    const auto number
        = [&item](QLatin1StringView field) { return QString::number(item.value(field).toDouble(), 'g', 12); };
    return { text(item, "itemName"),    text(item, "category"), number("quantity"_L1),
             number("minThreshold"_L1), text(item, "unit"),     number("unitCost"_L1),
             text(item, "location"),    text(item, "supplier") };
}

WriteDescriptor addWrite(const ItemForm &form)
{
    // No snapshot is needed, because the payload already carries the item's name.
    return { u"general"_s, u"CREATE"_s, "POST", u"/inventory"_s, itemPayload(form, true), std::nullopt, {} };
}

WriteDescriptor editWrite(const QString &itemId, const ItemForm &form)
{
    return { u"general"_s, u"UPDATE"_s, "PUT", u"/inventory/"_s + itemId, itemPayload(form, false),
             std::nullopt, {} };
}

// The item must have its "_id", which becomes part of the path. Run restockProblem() first, as
// unreadable text would be sent as 0.
WriteDescriptor restockWrite(const QJsonObject &item, const QString &quantity, const QString &notes)
{
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             u"/inventory/%1/restock"_s.arg(text(item, "_id")),
             QJsonObject { { u"addedQuantity"_s, numberFrom(quantity) }, { u"notes"_s, notes.trimmed() } },
             std::nullopt,
             snapshot(item) };
}

WriteDescriptor issueWrite(const QJsonObject &item, const QString &quantity, const QString &issuedTo,
                           const QString &note)
{
    // The cast drops a fraction, so "2.5" would go out as 2; issueProblem() has to turn such text
    // away beforehand.
    return { u"general"_s,
             u"UPDATE"_s,
             "PATCH",
             u"/inventory/%1/issue"_s.arg(text(item, "_id")),
             QJsonObject { { u"quantity"_s, qint64(numberFrom(quantity)) },
                           { u"issuedTo"_s, issuedTo.trimmed() },
                           { u"note"_s, note.trimmed() } },
             std::nullopt,
             snapshot(item) };
}

WriteDescriptor deleteWrite(const QJsonObject &item)
{
    // A delete has no body, so the snapshot is the only place the item's name can be read from
    // while it waits.
    return { u"general"_s,          u"DELETE"_s,  "DELETE",      u"/inventory/"_s + text(item, "_id"),
             QJsonValue::Undefined, std::nullopt, snapshot(item) };
}

QList<WriteKind> writeKinds()
{
    // The restock and issue texts take the amount from the payload but the name and unit from the
    // snapshot, so the object passed in has to hold the fields of both.
    const auto name
        = [](const QJsonObject &values) { return values.value("itemName"_L1).toString().trimmed(); };
    const auto amount = [](const QJsonObject &values, const char *field) {
        return quantityText(values.value(QLatin1String(field)).toDouble());
    };
    // Keyed by payload field names. "quantity" and "addedQuantity" share one label, since the user
    // sees both as the quantity.
    const QHash<QString, QString> labels { { u"itemName"_s, u"Item name"_s },
                                           { u"quantity"_s, u"Quantity"_s },
                                           { u"minThreshold"_s, u"Low-stock alert at"_s },
                                           { u"unitCost"_s, u"Unit cost (₦)"_s },
                                           { u"issuedTo"_s, u"Issued to"_s },
                                           { u"addedQuantity"_s, u"Quantity"_s } };
    // The "*" takes the place of the item's id. Edit and delete have the same path pattern and
    // differ only by method. A restock of 20 reads like "Restock 20 units of Chalk".
    return {
        { u"inventory.add"_s, "POST", u"/inventory"_s, itemsListName, WaitingAction::Create,
          [name](const QJsonObject &v) -> QString { return u"New item "_s + name(v); },
          [name](const QJsonObject &v) -> QString { return name(v); }, labels },
        { u"inventory.edit"_s, "PUT", u"/inventory/*"_s, itemsListName, WaitingAction::Change,
          [name](const QJsonObject &v) -> QString { return u"Change item "_s + name(v); }, nullptr, labels },
        { u"inventory.restock"_s, "PATCH", u"/inventory/*/restock"_s, itemsListName, WaitingAction::Change,
          [name, amount](const QJsonObject &v) -> QString {
              return u"Restock %1 %2 of %3"_s.arg(amount(v, "addedQuantity"), v.value("unit"_L1).toString(),
                                                  name(v));
          },
          nullptr, labels },
        { u"inventory.issue"_s, "PATCH", u"/inventory/*/issue"_s, itemsListName, WaitingAction::Change,
          [name, amount](const QJsonObject &v) -> QString {
              return u"Issue %1 %2 of %3 to %4"_s.arg(amount(v, "quantity"), v.value("unit"_L1).toString(),
                                                      name(v), v.value("issuedTo"_L1).toString());
          },
          nullptr, labels },
        { u"inventory.delete"_s, "DELETE", u"/inventory/*"_s, itemsListName, WaitingAction::Delete,
          [name](const QJsonObject &v) -> QString { return u"Delete item "_s + name(v); } },
    };
}

} // namespace InventoryRules
